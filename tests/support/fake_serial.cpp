// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/fake_serial.h"

namespace support {

// Keeps a port's open state, two byte queues and a record of the calls, and never waits. A
// successful Send unlocks the replies for ReadByte; opening again or DropInput locks them until
// the next one. A non-zero fail_io closes the port at the next send or read, and later ones give
// kChannelNotOpen until it is opened again.
int FakeSerial::Open(const std::string& device) {
  device_ = device;
  opened.push_back(device);
  open_ = !missing;
  answering_ = false;
  return missing ? platform::kDeviceUnavailable : 0;
}

int FakeSerial::Reopen() {
  if (device_.empty()) return platform::kChannelNotOpen;
  return Open(std::string(device_));
}

int FakeSerial::Send(uint8_t byte, platform::Nanos clear_to_send_wait) {
  if (!open_) return platform::kChannelNotOpen;
  // Recorded before the failure checks, so a send that fails on an open port leaves its wait here
  // too.
  send_waits.push_back(clear_to_send_wait);
  if (fail_io != 0) {
    open_ = false;
    return fail_io;
  }
  if (!clear_to_send) return platform::kDeviceTimeout;
  sent.push_back(byte);
  answering_ = true;
  return 0;
}

platform::ReadResult FakeSerial::ReadByte(platform::Nanos /*timeout*/) {
  if (!open_) return {.byte = std::nullopt, .error = platform::kChannelNotOpen};
  ++reads;
  if (fail_io != 0) {
    open_ = false;
    return {.byte = std::nullopt, .error = fail_io};
  }
  std::deque<uint8_t>& from = !input.empty() || !answering_ ? input : replies;
  if (from.empty()) return {};
  const uint8_t byte = from.front();
  from.pop_front();
  return {.byte = byte, .error = 0};
}

int FakeSerial::DropInput() {
  if (!open_) return 0;
  const int n = static_cast<int>(input.size());
  input.clear();
  answering_ = false;
  dropped += n;
  return n;
}

}  // namespace support
