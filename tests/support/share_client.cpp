// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/share_client.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <functional>
namespace support {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

// Runs the context until `done` or the timeout; on a timeout, `cancel` stops the operation
// and its handler runs (with an error) before this returns.
template <typename Cancel>
void RunUntil(asio::io_context& context, const bool& done, milliseconds timeout, Cancel cancel) {
  // A context that ran out of work or stopped in an earlier call stays stopped, and would run no
  // handler without this.
  context.restart();
  auto until = std::chrono::steady_clock::now() + timeout;
  while (!done && std::chrono::steady_clock::now() < until) {
    // Zero means that the deadline passed or that no work is left to wait for.
    if (context.run_one_until(until) == 0) break;
  }
  if (!done) {
    cancel();
    context.restart();
    // The handlers hold references to the caller's locals, `done` among them, so the cancelled one
    // must run before the caller returns.
    while (!done && context.run_one() != 0) {
    }
  }
}

}  // namespace

std::string Exchange(uint16_t port, std::string_view request, milliseconds timeout) {
  asio::io_context context;
  tcp::socket socket(context);
  ErrorCode error;
  socket.connect({asio::ip::address_v4::loopback(), port}, error);
  if (error) return {};
  asio::write(socket, asio::buffer(request.data(), request.size()), error);
  std::string answer;
  char chunk[4096];
  bool done = false;
  std::function<void(ErrorCode, size_t)> on_read = [&](ErrorCode read_error, size_t size) {
    // Bytes are kept before the error is looked at, so whatever came with the last read still
    // counts.
    answer.append(chunk, size);
    if (read_error) {
      done = true;
      return;
    }
    // Each read starts the next one, until the server's close or the timeout's `socket.close()`
    // makes a read fail and sets `done`.
    socket.async_read_some(asio::buffer(chunk), on_read);
  };
  socket.async_read_some(asio::buffer(chunk), on_read);
  RunUntil(context, done, timeout, [&] { socket.close(); });
  return answer;
}

struct ShareViewer::Impl {
  // Declared first so that it is destroyed last: the socket needs its context until its own end.
  asio::io_context context;
  websocket::stream<tcp::socket> socket{context};
  beast::flat_buffer buffer;
  bool closed = false;  // no more reads: the share closed it, or a read timed out
  bool share_closed = false;
  uint64_t bytes = 0;
};

ShareViewer::ShareViewer() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr can only delete Impl where the type is complete.
ShareViewer::~ShareViewer() = default;

bool ShareViewer::Open(uint16_t port, std::string_view code, milliseconds timeout) {
  bool done = false;
  ErrorCode result;
  tcp::socket& raw = impl_->socket.next_layer();
  // Connect and handshake share one timeout: `done` is set only when the connect fails or the
  // handshake ends.
  raw.async_connect({asio::ip::address_v4::loopback(), port}, [&](ErrorCode error) {
    if (error) {
      result = error;
      done = true;
      return;
    }
    impl_->socket.async_handshake("127.0.0.1:" + std::to_string(port),
                                  "/" + std::string(code) + "/live", [&](ErrorCode shake) {
                                    result = shake;
                                    done = true;
                                  });
  });
  RunUntil(impl_->context, done, timeout, [&] { raw.close(); });
  if (!result) impl_->socket.binary(true);
  // The handshake may succeed just as the timeout closes the socket; the is_open check turns that
  // into a failure.
  return done && !result && raw.is_open();
}

std::optional<std::string> ShareViewer::Next(milliseconds timeout) {
  if (impl_->closed) return std::nullopt;
  bool done = false;
  ErrorCode result;
  // async_read appends to the buffer, so the message before must go first.
  impl_->buffer.clear();
  impl_->socket.async_read(impl_->buffer, [&](ErrorCode error, size_t) {
    result = error;
    done = true;
  });
  RunUntil(impl_->context, done, timeout, [&] { impl_->socket.next_layer().cancel(); });
  if (result) {
    // A websocket stream cannot go on after a cancelled read either.
    impl_->closed = true;
    // Our own cancel at the timeout ends the read with operation_aborted; another error counts as
    // the share's closing.
    impl_->share_closed = result != asio::error::operation_aborted;
    return std::nullopt;
  }
  std::string message = beast::buffers_to_string(impl_->buffer.data());
  impl_->bytes += message.size();
  return message;
}

bool ShareViewer::Send(std::string_view message, bool binary) {
  ErrorCode error;
  impl_->socket.binary(binary);
  impl_->socket.write(asio::buffer(message.data(), message.size()), error);
  // Back to the binary mode that Open set, so a text message does not change later ones.
  impl_->socket.binary(true);
  return !error;
}

// Drops the messages it reads, though BytesReceived still counts them. The timeout starts anew
// with each: with 100 ms and messages at 50, 100 and 150 ms, an open share gives false at about
// 250 ms. That timeout also ends the viewer's reading for good.
bool ShareViewer::Closed(milliseconds timeout) {
  while (!impl_->closed) Next(timeout);
  return impl_->share_closed;
}

uint64_t ShareViewer::BytesReceived() const {
  return impl_->bytes;
}

}  // namespace support
