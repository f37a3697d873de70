// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/share/share_server.h"

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

#include "host/share/http_glue.h"
#include "host/share/picture_message.h"
#include "host/share/requests.h"

namespace share {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;
using Clock = std::chrono::steady_clock;

// Serves the viewer and its live pictures from one io_context run by one thread, so sessions need
// no lock; other threads share only the slot under Impl::mutex and the atomic counts. Accept makes
// an HttpSession for a connection, which answers requests in turn or hands its stream to a
// ViewerSession for a WebSocket. ShowPicture copies rows into the slot and posts TakePicture,
// which updates the server's own frame and calls More on the viewers. The shared_ptr bound into a
// pending operation keeps a session alive, while Impl holds plain pointers that the destructors
// remove.
constexpr int kRowBytes = machine::kPlaneWidth * 3;

// Requests (or a viewer's messages) on one connection: a burst, then a steady rate.
class RateLimit {
 public:
  bool Take() {
    Clock::time_point now = Clock::now();
    double seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    // Time since the last call adds tokens, up to the burst. At 10 a second, 0.05 s adds half a
    // token: 0.4 becomes 0.9, the call is refused, and the 0.9 is kept for the next one.
    tokens_ = std::min<double>(kRequestBurst, tokens_ + seconds * kRequestsPerSecond);
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
  }

 private:
  double tokens_ = kRequestBurst;
  Clock::time_point last_ = Clock::now();
};

// An open connection, as the server keeps it to close it at the end.
class Connection {
 public:
  virtual ~Connection() = default;
  // Closes the socket, so that pending operations complete with an error and their handlers let go
  // of the session. Belongs on the server's thread.
  virtual void Shut() = 0;
};

}  // namespace

struct ShareServer::Impl {
  explicit Impl(ShareSettings settings) : settings(std::move(settings)) {}

  class ViewerSession;
  class HttpSession;

  void Accept();
  void TakePicture();
  std::shared_ptr<const std::string> Encoded(const machine::ChangedRows& rows);
  // Returns a copy, so the lock is not held while a response is built and sent.
  RunCopy Run() {
    std::lock_guard lock(mutex);
    return run;
  }
  // The sets are touched only on the server's thread; the atomic copies of their sizes let
  // Connections() and Viewers() be read from other threads.
  void Open(Connection* connection) {
    connections.insert(connection);
    connection_count = static_cast<int>(connections.size());
  }
  void Close(Connection* connection) {
    connections.erase(connection);
    connection_count = static_cast<int>(connections.size());
  }
  void Join(ViewerSession* viewer) {
    viewers.insert(viewer);
    viewer_count = static_cast<int>(viewers.size());
  }
  void Part(ViewerSession* viewer) {
    viewers.erase(viewer);
    viewer_count = static_cast<int>(viewers.size());
  }
  void ShutAll() {
    ErrorCode ignored;
    // Closed first, so that Accept's handler finds the acceptor closed and starts no further
    // accept.
    acceptor->close(ignored);
    // Shut() may end a connection at once, which takes it out of the set.
    std::vector<Connection*> open(connections.begin(), connections.end());
    for (Connection* connection : open) connection->Shut();
  }

  const ShareSettings settings;
  uint16_t port = 0;
  std::atomic<int> connection_count{0};
  std::atomic<int> viewer_count{0};

  // The program's side, under `mutex`: the newest picture, the rows changed since the
  // server last took it, whether it has been told, and the run.
  std::mutex mutex;
  machine::RgbFrame offered;
  machine::ChangedRows offered_rows;
  // True from the posting of a TakePicture until it runs, so at most one waits in the queue
  // however fast pictures come.
  bool told = false;
  RunCopy run;

  // The server thread's own.
  machine::RgbFrame frame;
  uint64_t version = 0;
  std::shared_ptr<const std::string> cached;  // the last message made, for viewers alike
  machine::ChangedRows cached_rows;
  uint64_t cached_version = 0;
  std::unordered_set<Connection*> connections;
  std::unordered_set<ViewerSession*> viewers;

  // Declared after what the sessions use, so that the sessions that the context still holds
  // when it goes are gone before those.
  asio::io_context context{1};
  std::optional<tcp::acceptor> acceptor;
  std::thread thread;
};

// A viewer's WebSocket: the pictures out, and whatever it sends read and dropped.
class ShareServer::Impl::ViewerSession final : public Connection,
                                               public std::enable_shared_from_this<ViewerSession> {
 public:
  ViewerSession(beast::tcp_stream&& stream, Impl& server)
      : socket_(std::move(stream)), server_(server) {
    // Counted beside the HttpSession that gave up its stream, until that one is destroyed.
    server_.Open(this);
  }
  ~ViewerSession() override {
    // Impl's sets hold plain pointers, so both must lose this one before its memory goes. Leave
    // does nothing when the viewer has already parted.
    Leave();
    server_.Close(this);
  }

  void Start(const http::request<http::empty_body>& request) {
    // The stream still carries the HTTP session's deadline, which could cut off a healthy viewer;
    // the WebSocket's own timeouts take over.
    beast::get_lowest_layer(socket_).expires_never();
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = server_.settings.request_timeout;
    timeout.idle_timeout = server_.settings.viewer_timeout;
    timeout.keep_alive_pings = true;
    socket_.set_option(timeout);
    socket_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(http::field::server, "ondokei"); }));
    socket_.read_message_max(kMaxViewerMessageBytes);
    socket_.binary(true);
    socket_.async_accept(request,
                         beast::bind_front_handler(&ViewerSession::OnAccept, shared_from_this()));
  }

  // Rows that changed: they go out with the next message.
  void More(const machine::ChangedRows& rows) {
    pending_ |= rows;
    Send();
  }

  void Shut() override {
    Leave();
    ErrorCode ignored;
    beast::get_lowest_layer(socket_).socket().close(ignored);
  }

 private:
  void OnAccept(ErrorCode error) {
    // With no new operation started, the last reference goes and the destructor takes the session
    // out of the set.
    if (error) return;
    joined_ = true;
    server_.Join(this);
    pending_.set();  // a viewer that joins gets the whole picture at once
    Read();
    Send();
  }

  // A read has to stay pending although the data is dropped: Beast handles pongs and close frames
  // only while a read is running.
  void Read() {
    socket_.async_read(in_, beast::bind_front_handler(&ViewerSession::OnRead, shared_from_this()));
  }

  void OnRead(ErrorCode error, size_t) {
    if (error) return Leave();
    // async_read appends to the buffer, so without this it would grow with each message.
    in_.consume(in_.size());
    // A viewer has nothing to say; one that keeps talking is let go.
    if (!rate_.Take()) return Shut();
    Read();
  }

  void Send() {
    // A WebSocket stream allows one write at a time. Rows marked meanwhile stay in pending_ until
    // OnWrite calls Send again: row 3, then rows 3 and 7, marked during a write go out as one
    // message with 3 and 7.
    if (writing_ || !joined_ || pending_.none()) return;
    // async_write only refers to the bytes, so out_ keeps the message alive until OnWrite, even
    // when the server's cache has moved on to another.
    out_ = server_.Encoded(pending_);
    pending_.reset();
    writing_ = true;
    socket_.async_write(asio::buffer(*out_),
                        beast::bind_front_handler(&ViewerSession::OnWrite, shared_from_this()));
  }

  void OnWrite(ErrorCode error, size_t) {
    writing_ = false;
    out_.reset();
    if (error) return Leave();
    Send();
  }

  void Leave() {
    if (!joined_) return;
    joined_ = false;
    server_.Part(this);
  }

  websocket::stream<beast::tcp_stream> socket_;
  Impl& server_;
  beast::flat_buffer in_;
  machine::ChangedRows pending_;
  std::shared_ptr<const std::string> out_;
  bool writing_ = false;
  bool joined_ = false;
  RateLimit rate_;
};

// A connection before (or without) a WebSocket: requests, one at a time.
class ShareServer::Impl::HttpSession final : public Connection,
                                             public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket&& socket, Impl& server) : stream_(std::move(socket)), server_(server) {
    server_.Open(this);
  }
  ~HttpSession() override { server_.Close(this); }

  void Read() {
    // A Beast parser serves a single message, so each request gets a new one with its limits set
    // again. buffer_ stays, as it may already hold the start of the next request.
    parser_.emplace();
    LimitParser(*parser_);
    stream_.expires_after(server_.settings.request_timeout);
    http::async_read(stream_, buffer_, *parser_,
                     beast::bind_front_handler(&HttpSession::OnRead, shared_from_this()));
  }

  void Shut() override {
    // A handler that was already queued when the socket closed may still arrive without an error;
    // the flag keeps it from carrying on.
    shut_ = true;
    ErrorCode ignored;
    stream_.socket().close(ignored);
  }

 private:
  void OnRead(ErrorCode error, size_t) {
    if (shut_) return;
    if (error == http::error::header_limit) return Refuse(431);
    // The peer has gone, or the connection has timed out or been closed here, so no response is
    // written.
    if (error == http::error::end_of_stream || error == beast::error::timeout ||
        error == asio::error::operation_aborted || error == asio::error::connection_reset) {
      return End();
    }
    if (error) return Refuse(400);
    // Taken before the target is looked at, so requests with a wrong code use up the rate too.
    if (!rate_.Take()) return Refuse(429);
    const auto& request = parser_->get();
    Target target = TargetOf(View(request.target()), server_.settings.code);
    if (target == Target::kPictures && websocket::is_upgrade(request)) {
      // The connection becomes the viewer's; this session ends when this call returns.
      std::make_shared<ViewerSession>(std::move(stream_), server_)->Start(parser_->release());
      return;
    }
    Method method = MethodOf(request.method());
    // The run's text may be long, so it is copied only for the target that sends it.
    Reply reply = Answer(method, target, server_.settings.code,
                         target == Target::kRunCsv ? server_.Run() : RunCopy{});
    Write(ToResponse(reply, request.version(), request.keep_alive(), method));
  }

  // A request that is not served: answered, then the connection closed.
  void Refuse(int status) {
    Reply reply{status, "text/plain; charset=utf-8", std::to_string(status) + "\n", {}};
    // Keep-alive is off, so OnWrite ends the connection; after a parse error it is not known where
    // a next request would begin.
    Write(ToResponse(reply, 11, false, Method::kGet));
  }

  void Write(Response response) {
    // Kept in the session because async_write needs the message until its handler runs.
    response_ = std::move(response);
    stream_.expires_after(server_.settings.request_timeout);
    http::async_write(stream_, *response_,
                      beast::bind_front_handler(&HttpSession::OnWrite, shared_from_this()));
  }

  void OnWrite(ErrorCode error, size_t) {
    if (error || shut_) return;
    if (!response_->keep_alive()) return End();
    Read();
  }

  // Shuts only the sending side. The socket itself closes when the session is destroyed, which
  // follows once the calling handler returns, as no operation is left.
  void End() {
    ErrorCode ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  beast::tcp_stream stream_;
  Impl& server_;
  beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  std::optional<Response> response_;
  RateLimit rate_;
  bool shut_ = false;
};

void ShareServer::Impl::Accept() {
  // One accept is pending at a time, and its handler starts the next, also after a failed or
  // turned-away connection. The plain `this` holds because ~ShareServer joins the thread before
  // Impl goes.
  acceptor->async_accept(context, [this](ErrorCode error, tcp::socket socket) {
    if (error == asio::error::operation_aborted || !acceptor->is_open()) return;
    if (!error) {
      // Tested before the new session adds itself: with a limit of 120 and 119 open, one more is
      // served and the one after it is closed without an answer.
      if (static_cast<int>(connections.size()) >= settings.max_connections) {
        ErrorCode ignored;
        socket.close(ignored);
      } else {
        std::make_shared<HttpSession>(std::move(socket), *this)->Read();
      }
    }
    Accept();
  });
}

void ShareServer::Impl::TakePicture() {
  machine::ChangedRows rows;
  {
    std::lock_guard lock(mutex);
    rows = offered_rows;
    offered_rows.reset();
    // Cleared under the same lock as the rows, so a ShowPicture that comes next posts again and
    // its rows are not left waiting.
    told = false;
    // Only marked rows are copied, yet frame stays complete, which a viewer that joins later
    // relies on when it is sent every row.
    for (int y = 0; y < machine::kPlaneHeight; ++y) {
      if (rows[y]) {
        std::memcpy(&frame.bytes[y * kRowBytes], &offered.bytes[y * kRowBytes], kRowBytes);
      }
    }
  }
  if (rows.none()) return;
  // Raised before a viewer asks for its message. If row 40 changes twice in a row, the rows alone
  // would match the cache and the old picture would go out again.
  ++version;
  std::vector<ViewerSession*> open(viewers.begin(), viewers.end());
  for (ViewerSession* viewer : open) viewer->More(rows);
}

std::shared_ptr<const std::string> ShareServer::Impl::Encoded(const machine::ChangedRows& rows) {
  // Viewers that keep up ask for the same rows of the same version, so the first call encodes and
  // the others share the result. One that lags asks for other rows and replaces the cache.
  if (!cached || cached_version != version || cached_rows != rows) {
    cached = std::make_shared<const std::string>(EncodeRows(frame, rows));
    cached_rows = rows;
    cached_version = version;
  }
  return cached;
}

ShareServer::ShareServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

platform::Result<std::unique_ptr<ShareServer>> ShareServer::Start(const ShareSettings& settings) {
  auto impl = std::make_unique<Impl>(settings);
  std::string shown = (settings.address.empty() ? "0.0.0.0" : settings.address) + ":" +
                      std::to_string(settings.port);
  ErrorCode error;
  asio::ip::address_v4 address = asio::ip::address_v4::any();
  if (!settings.address.empty()) {
    address = asio::ip::make_address_v4(settings.address, error);
    if (error) return platform::Status::Failure("not an IPv4 address: " + settings.address);
  }
  tcp::endpoint endpoint(address, settings.port);
  impl->acceptor.emplace(impl->context);
  tcp::acceptor& acceptor = *impl->acceptor;
  // The chain stops at the first failure, so `error` belongs to the step that failed.
  // reuse_address must be set before bind to have an effect; on POSIX systems it allows a restart
  // while old connections linger.
  if (acceptor.open(endpoint.protocol(), error) ||
      acceptor.set_option(asio::socket_base::reuse_address(true), error) ||
      acceptor.bind(endpoint, error) ||
      acceptor.listen(asio::socket_base::max_listen_connections, error)) {
    return platform::Status::Failure("cannot listen on " + shown + ": " + error.message(),
                                     error.value());
  }
  // Read back from the socket, since port 0 lets the system choose. Written before the thread
  // starts, so Port() needs no lock.
  impl->port = acceptor.local_endpoint(error).port();
  // An accept must be pending before run() is called; without work, run() would return and the
  // thread would end.
  impl->Accept();
  Impl* server = impl.get();
  impl->thread = std::thread([server] { server->context.run(); });
  return std::unique_ptr<ShareServer>(new ShareServer(std::move(impl)));
}

ShareServer::~ShareServer() {
  // Sockets and sets belong to the server's thread, so the closing is posted there. stop() makes
  // run() return even with handlers pending; what they hold is destroyed with the context, after
  // the join.
  asio::post(impl_->context, [server = impl_.get()] {
    server->ShutAll();
    server->context.stop();
  });
  impl_->thread.join();
}

uint16_t ShareServer::Port() const {
  return impl_->port;
}

int ShareServer::Viewers() const {
  return impl_->viewer_count;
}
int ShareServer::Connections() const {
  return impl_->connection_count;
}

void ShareServer::ShowPicture(const machine::RgbFrame& frame, const machine::ChangedRows& changed) {
  bool tell = false;
  {
    std::lock_guard lock(impl_->mutex);
    for (int y = 0; y < machine::kPlaneHeight; ++y) {
      if (changed[y]) {
        std::memcpy(&impl_->offered.bytes[y * kRowBytes], &frame.bytes[y * kRowBytes], kRowBytes);
      }
    }
    impl_->offered_rows |= changed;
    // Of three quick pictures only the first posts; the others add their rows to the slot, and one
    // TakePicture fetches them all.
    tell = !impl_->told && impl_->offered_rows.any();
    if (tell) impl_->told = true;
  }
  if (tell) asio::post(impl_->context, [server = impl_.get()] { server->TakePicture(); });
}

void ShareServer::SetRun(std::string file_name, std::string text) {
  std::lock_guard lock(impl_->mutex);
  // The strings are moved in, so the lock is not held for the copy of a long text.
  impl_->run.file_name = std::move(file_name);
  impl_->run.text = std::move(text);
}

void ShareServer::AppendRun(std::string_view text) {
  std::lock_guard lock(impl_->mutex);
  // A download under way has its own copy from Run(), so appending does not disturb it.
  impl_->run.text.append(text);
}

}  // namespace share
