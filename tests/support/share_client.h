// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A pupil's browser as far as the share's tests and benchmark need one: raw requests over
// TCP, and the viewer's WebSocket (Boost.Beast), every wait bounded by a timeout.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace support {

using std::chrono::milliseconds;

// Sends `request` to 127.0.0.1:`port` and returns all it gets back until the server closes
// the connection (or `timeout` passes: then what came so far).
std::string Exchange(uint16_t port, std::string_view request, milliseconds timeout);

class ShareViewer {
 public:
  ShareViewer();
  ~ShareViewer();
  ShareViewer(const ShareViewer&) = delete;
  ShareViewer& operator=(const ShareViewer&) = delete;

  // Opens the WebSocket at ws://127.0.0.1:PORT/CODE/live; false when it is refused.
  bool Open(uint16_t port, std::string_view code, milliseconds timeout);
  // The next message, or nothing when none comes within `timeout` or the share closed.
  std::optional<std::string> Next(milliseconds timeout);
  // Sends a message to the share (binary or text); false when that fails.
  bool Send(std::string_view message, bool binary);
  // True once the share has closed the connection (seen by a read within `timeout`).
  bool Closed(milliseconds timeout);
  // The bytes of all messages received so far.
  uint64_t BytesReceived() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace support
