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
#include <tuple>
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

// Serves the viewer and its live pictures from one io_context run by one thread, so sessions need
// no lock; other threads share only the slot under Impl::mutex and the atomic counts. Accept makes
// an HttpSession for a connection, which answers requests in turn or hands its stream to a
// ViewerSession for a WebSocket. ShowPicture copies rows into the slot and posts TakePicture,
// which updates the server's own frame and calls More on the viewers. The shared_ptr bound into a
// pending operation keeps a session alive, while Impl holds plain pointers that the destructors
// remove.
constexpr int kRowBytes = machine::kPlaneWidth * 3;

// A connection is let go for a newcomer, when the server is full, only after waiting this
// long for its request (a pupil's comes at once), unless it is idle between requests or its
// address holds more slots than the newcomer's would.
constexpr auto kStuckAfter = std::chrono::milliseconds(1000);

// An open connection, as the server keeps it to close it at the end, or to let it go for a
// newcomer when it is full.
class Connection {
 public:
  explicit Connection(Address address) : address_(address) {}
  virtual ~Connection() = default;
  virtual void Shut() = 0;
  Address address() const { return address_; }
  // Whether it may be let go for a newcomer, and how long it has waited for a request: a
  // connection waiting for a request, not one being answered nor a viewer.
  virtual bool Waiting() const { return false; }
  virtual bool IdleBetweenRequests() const { return false; }
  virtual Clock::time_point WaitingSince() const { return {}; }
  // Let go for a newcomer.
  virtual void LetGo() { Shut(); }

 private:
  const Address address_;
};

// The viewer's connection as its WebSocket reads it: every frame the viewer sends is
// counted as its bytes arrive, of whatever kind (Beast answers pings and skips empty
// continuation frames without returning), and a viewer over its limit is cut off.
class CountedStream {
 public:
  using executor_type = beast::tcp_stream::executor_type;
  using next_layer_type = beast::tcp_stream;

  explicit CountedStream(beast::tcp_stream&& stream)
      : next_(std::move(stream)), counter_(Clock::now()) {}

  executor_type get_executor() noexcept { return next_.get_executor(); }
  next_layer_type& next_layer() noexcept { return next_; }
  const next_layer_type& next_layer() const noexcept { return next_; }

  template <typename Buffers, typename Handler>
  void async_read_some(const Buffers& buffers, Handler&& handler) {
    next_.async_read_some(buffers, [this, buffers, handler = std::forward<Handler>(handler)](
                                       ErrorCode error, size_t size) mutable {
      if (!Count(buffers, size)) {
        ErrorCode ignored;
        next_.socket().close(ignored);
        error = asio::error::connection_aborted;
        size = 0;
      }
      handler(error, size);
    });
  }
  template <typename Buffers, typename Handler>
  auto async_write_some(const Buffers& buffers, Handler&& handler) {
    return next_.async_write_some(buffers, std::forward<Handler>(handler));
  }

 private:
  template <typename Buffers>
  bool Count(const Buffers& buffers, size_t size) {
    const Clock::time_point now = Clock::now();
    for (auto at = asio::buffer_sequence_begin(buffers);
         size > 0 && at != asio::buffer_sequence_end(buffers); ++at) {
      asio::const_buffer part = *at;
      const size_t used = std::min(size, part.size());
      if (!counter_.Feed(static_cast<const uint8_t*>(part.data()), used, now)) return false;
      size -= used;
    }
    return true;
  }

  beast::tcp_stream next_;
  FrameCounter counter_;
};

// The WebSocket's closing of a CountedStream is its connection's.
template <typename Handler>
void async_teardown(beast::role_type role, CountedStream& stream, Handler&& handler) {
  async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}
// The same, for a closing that waits (found by Beast where it needs one).
[[maybe_unused]] inline void teardown(beast::role_type role, CountedStream& stream,
                                      ErrorCode& error) {
  teardown(role, stream.next_layer(), error);
}

}  // namespace

struct ShareServer::Impl {
  explicit Impl(ShareSettings settings)
      : settings(std::move(settings)), ledger(this->settings.limits) {}

  class ViewerSession;
  class HttpSession;

  void Accept();
  void Admit(tcp::socket socket);
  // Lets go the connection that holds its slot with the least claim to it, for a newcomer
  // from `address` (of those of `only` alone, when given); false when none may go.
  bool LetGoFor(Address address, std::optional<Address> only = std::nullopt);
  // News for the program.
  void Refused(Address address) {
    std::lock_guard lock(mutex);
    refused.Add(address);
  }
  void Wrong(Address address) {
    std::lock_guard lock(mutex);
    wrong.Add(address);
  }
  void TakePicture();
  std::shared_ptr<const std::string> Encoded(const machine::ChangedRows& rows);
  RunCopy Run() {
    std::lock_guard lock(mutex);
    return run;
  }
  void Open(Connection* connection) {
    connections.insert(connection);
    connection_count = static_cast<int>(connections.size());
  }
  // Also for a connection closed already, or never opened.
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
  bool told = false;
  RunCopy run;
  // Whom the server refused, and the wrong codes, since the program was last told.
  Tally refused;
  Tally wrong;
  std::optional<Clock::time_point> news_told;

  // The server thread's own.
  machine::RgbFrame frame;
  uint64_t version = 0;
  std::shared_ptr<const std::string> cached;  // the last message made, for viewers alike
  machine::ChangedRows cached_rows;
  uint64_t cached_version = 0;
  std::unordered_set<Connection*> connections;
  std::unordered_set<ViewerSession*> viewers;
  AddressLedger ledger;  // what each address does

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
  ViewerSession(beast::tcp_stream&& stream, Address address, Impl& server)
      : Connection(address), socket_(std::move(stream)), server_(server) {
    server_.Open(this);
  }
  ~ViewerSession() override {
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

  // A viewer has nothing to say: what it sends is dropped. Its frames are counted as they
  // come (CountedStream); one that keeps talking is cut off there and let go here.
  void OnRead(ErrorCode error, size_t) {
    if (error) return Shut();
    in_.consume(in_.size());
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

  websocket::stream<CountedStream> socket_;
  Impl& server_;
  beast::flat_buffer in_;
  machine::ChangedRows pending_;
  std::shared_ptr<const std::string> out_;
  bool writing_ = false;
  bool joined_ = false;
};

// A connection before (or without) a WebSocket: requests, one at a time. It counts against
// its address's share from its start until it ends or becomes a viewer.
class ShareServer::Impl::HttpSession final : public Connection,
                                             public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket&& socket, Address address, Impl& server)
      : Connection(address), stream_(std::move(socket)), server_(server) {
    server_.Open(this);
  }
  ~HttpSession() override { Release(); }

  void Read() {
    parser_.emplace();
    LimitParser(*parser_);
    waiting_ = true;
    waiting_since_ = Clock::now();
    stream_.expires_after(server_.settings.request_timeout);
    http::async_read(stream_, buffer_, *parser_,
                     beast::bind_front_handler(&HttpSession::OnRead, shared_from_this()));
  }

  void Shut() override {
    shut_ = true;
    Release();
    ErrorCode ignored;
    stream_.socket().close(ignored);
  }

  // Let go before its request was whole (or any came): its address is suspect for a while.
  void LetGo() override {
    if (!IdleBetweenRequests()) server_.ledger.Stuck(address(), Clock::now());
    Shut();
  }

  bool Waiting() const override { return waiting_ && !shut_; }
  bool IdleBetweenRequests() const override { return served_ > 0 && buffer_.size() == 0; }
  Clock::time_point WaitingSince() const override { return waiting_since_; }

 private:
  void OnRead(ErrorCode error, size_t) {
    waiting_ = false;
    if (shut_) return;
    if (error == http::error::header_limit) return Refuse(431);
    if (error == beast::error::timeout && !IdleBetweenRequests()) {
      server_.ledger.Stuck(address(), Clock::now());  // held its slot and never asked
    }
    if (error == http::error::end_of_stream || error == beast::error::timeout ||
        error == asio::error::operation_aborted || error == asio::error::connection_reset) {
      return End();
    }
    if (error) return Refuse(400);
    const Clock::time_point now = Clock::now();
    Verdict verdict = server_.ledger.Request(address(), now);
    if (!verdict.allowed) {
      server_.Refused(address());
      const auto seconds = std::chrono::ceil<std::chrono::seconds>(verdict.wait).count();
      return Send(Busy(static_cast<int>(seconds)), false);
    }
    const auto& request = parser_->get();
    std::string_view requested = View(request.target());
    Target target = TargetOf(requested, server_.settings.code);
    ++served_;
    if (target == Target::kPictures && websocket::is_upgrade(request)) {
      // The connection becomes the viewer's; this session ends when this call returns.
      Release();
      std::make_shared<ViewerSession>(std::move(stream_), address(), server_)
          ->Start(parser_->release());
      return;
    }
    bool keep_alive = request.keep_alive();
    if (target == Target::kWrongCode && IsGuess(requested)) {
      // A guess costs its address a wait, and its connection.
      server_.ledger.WrongCode(address(), now);
      server_.Wrong(address());
      keep_alive = false;
    }
    Method method = MethodOf(request.method());
    Reply reply = Answer(method, target, server_.settings.code,
                         target == Target::kRunCsv ? server_.Run() : RunCopy{});
    Write(ToResponse(reply, request.version(), keep_alive, method));
  }

  // A request that is not served: answered, then the connection closed.
  void Refuse(int status) {
    Send({status, "text/plain; charset=utf-8", std::to_string(status) + "\n", {}}, false);
  }
  void Send(const Reply& reply, bool keep_alive) {
    Write(ToResponse(reply, 11, keep_alive, Method::kGet));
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

  // Its slot and its address's share given back, once.
  void Release() {
    if (released_) return;
    released_ = true;
    server_.ledger.Release(address());
    server_.Close(this);
  }

  beast::tcp_stream stream_;
  Impl& server_;
  beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  std::optional<Response> response_;
  Clock::time_point waiting_since_;
  int served_ = 0;
  bool waiting_ = false;
  bool shut_ = false;
  bool released_ = false;
};

void ShareServer::Impl::Accept() {
  acceptor->async_accept(context, [this](ErrorCode error, tcp::socket socket) {
    if (error == asio::error::operation_aborted || !acceptor->is_open()) return;
    if (!error) Admit(std::move(socket));
    Accept();
  });
}

void ShareServer::Impl::Admit(tcp::socket socket) {
  ErrorCode error;
  tcp::endpoint peer = socket.remote_endpoint(error);
  if (error || !peer.address().is_v4()) return;  // gone already; the socket closes here
  const Address address = peer.address().to_v4().to_uint();
  const Clock::time_point now = Clock::now();
  Verdict verdict = ledger.Connect(address, now);
  // An address at its share makes room among its own idle connections first.
  if (!verdict.allowed && verdict.wait.count() == 0 && LetGoFor(address, address)) {
    verdict = ledger.Connect(address, now);
  }
  if (verdict.allowed && static_cast<int>(connections.size()) >= settings.max_connections &&
      !LetGoFor(address)) {
    ledger.Release(address);
    verdict.allowed = false;
  }
  if (!verdict.allowed) {
    Refused(address);
    return;  // the socket closes here
  }
  std::make_shared<HttpSession>(std::move(socket), address, *this)->Read();
}

bool ShareServer::Impl::LetGoFor(Address address, std::optional<Address> only) {
  const Clock::time_point now = Clock::now();
  // A suspect address (wrong codes, connections that never asked) takes no one's place.
  if (!only && ledger.Suspect(address, now)) return false;
  const int newcomer_holds = ledger.Pending(address);  // the newcomer's own slot included
  Connection* victim = nullptr;
  // One of a suspect address, one idle between requests, one that has waited long for its
  // request, or one whose address would still hold more than the newcomer's after giving
  // it up; of those, first one of a suspect address, then of the address that holds most,
  // then one idle between requests, then the one waiting longest.
  std::tuple<bool, int, bool, Clock::duration> worst{};
  for (Connection* connection : connections) {
    if (!connection->Waiting() || (only && connection->address() != *only)) continue;
    const bool suspect = !only && ledger.Suspect(connection->address(), now);
    const int holds = ledger.Pending(connection->address());
    const bool idle = connection->IdleBetweenRequests();
    const Clock::duration waited = now - connection->WaitingSince();
    const bool may_go =
        only ? idle : suspect || idle || waited >= kStuckAfter || holds >= newcomer_holds + 2;
    if (!may_go) continue;
    std::tuple<bool, int, bool, Clock::duration> claim{suspect, only ? 0 : holds, idle, waited};
    if (victim == nullptr || claim > worst) {
      victim = connection;
      worst = claim;
    }
  }
  if (victim == nullptr) return false;
  victim->LetGo();
  return true;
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

void ShareServer::TellNews(messages::Diagnostics& diagnostics) {
  std::string refused_count, refused_from, wrong_count, wrong_from;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->refused.Empty() && impl_->wrong.Empty()) return;
    const Clock::time_point now = Clock::now();
    if (impl_->news_told && now - *impl_->news_told < impl_->settings.news_every) return;
    impl_->news_told = now;
    if (!impl_->refused.Empty()) {
      refused_count = std::to_string(impl_->refused.Total());
      refused_from = impl_->refused.Where();
    }
    if (!impl_->wrong.Empty()) {
      wrong_count = std::to_string(impl_->wrong.Total());
      wrong_from = impl_->wrong.Where();
    }
    impl_->refused.Clear();
    impl_->wrong.Clear();
  }
  if (!refused_count.empty()) {
    diagnostics.Tell(messages::says::kShareRefused, {refused_count, refused_from});
  }
  if (!wrong_count.empty()) {
    diagnostics.Tell(messages::says::kShareWrongCodes, {wrong_count, wrong_from});
  }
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
