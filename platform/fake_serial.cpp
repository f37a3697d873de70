/*
 * Stands in for a serial port with queues in memory, recording what is opened, sent, read and
 * dropped. A non-zero fail_io closes the port, so later sends and reads give kChannelNotOpen until
 * Open or Reopen succeeds.
 */
#include "platform/fake_serial.h"

namespace platform {

int FakeSerial::Open(const std::string& device) {
  device_ = device;
  opened.push_back(device);
  open_ = !missing;
  answering_ = false;
  return missing ? kDeviceUnavailable : 0;
}

int FakeSerial::Reopen() {
  if (device_.empty()) return kChannelNotOpen;
  return Open(std::string(device_));
}

int FakeSerial::Send(uint8_t byte, Nanos clear_to_send_wait) {
  if (!open_) return kChannelNotOpen;
  send_waits.push_back(clear_to_send_wait);
  if (fail_io != 0) {
    open_ = false;
    return fail_io;
  }
  if (!clear_to_send) return kDeviceTimeout;
  sent.push_back(byte);
  answering_ = true;
  return 0;
}

ReadResult FakeSerial::ReadByte(Nanos /*timeout*/) {
  if (!open_) return {.byte = std::nullopt, .error = kChannelNotOpen};
  ++reads;
  if (fail_io != 0) {
    open_ = false;
    return {.byte = std::nullopt, .error = fail_io};
  }
  // Waiting input goes first. Replies are held back until a Send succeeds; Open and DropInput hold
  // them back again without emptying them.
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

}  // namespace platform
