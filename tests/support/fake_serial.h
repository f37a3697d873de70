// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// An in-memory serial port for unit tests: replies are scripted, the clear-to-send line and
// the device's presence are flags, and every byte sent is recorded.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/serial_port.h"

namespace support {

class FakeSerial : public platform::SerialPort {
 public:
  int Open(const std::string& device) override;
  int Reopen() override;
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  // kChannelNotOpen when closed, kDeviceTimeout when `clear_to_send` is false, else the
  // byte goes to `sent`.
  int Send(uint8_t byte, platform::Nanos clear_to_send_wait) override;
  // The next byte of `input`, else, once a byte has been sent since the port was opened or
  // its input dropped, of `replies`; a timeout when there is none. Does not wait.
  platform::ReadResult ReadByte(platform::Nanos timeout) override;
  // Empties `input`; `replies` are the device's answers to commands still to come and stay.
  int DropInput() override;

  // The script and the record; tests set and read these directly.
  bool missing = false;         // Open fails with platform::kDeviceUnavailable
  bool clear_to_send = true;    // false: every send fails with platform::kDeviceTimeout
  int fail_io = 0;              // non-zero: sends and reads fail with it and close the port
  std::deque<uint8_t> replies;  // bytes the device will answer to commands, in order
  std::deque<uint8_t> input;    // bytes that have come already (Open keeps them)
  int dropped = 0;              // bytes DropInput dropped
  std::vector<uint8_t> sent;    // bytes sent while open
  std::vector<platform::Nanos> send_waits;  // the clear-to-send wait of every send while open
  std::vector<std::string> opened;          // the device of every Open and Reopen, in order
  int reads = 0;                            // ReadByte calls while open

 private:
  bool open_ = false;
  bool answering_ = false;  // a byte was sent since the open or the last DropInput
  std::string device_;
};

}  // namespace support
