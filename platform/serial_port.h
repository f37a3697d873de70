// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A serial port as the program uses it: one device, opened for reading and writing, single
// bytes in both directions. Failures are the old machine's error numbers of
// platform/error_numbers.h (0 is success), never exceptions: kDeviceTimeout,
// kChannelNotOpen, kDeviceIoError, kDeviceUnavailable, kPermissionDenied, kPathAccessError.
// A read that ends without a byte is no error: ReadByte reports it as `timed_out`.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/error_numbers.h"

namespace platform {

// How long a send waits for the clear-to-send line.
inline constexpr Nanos kClearToSendWait = 1000 * kNanosPerMilli;

struct ReadResult {
  std::optional<uint8_t> byte;  // the byte read, if one came
  int error = 0;                // 0, or the error number of a failed read
  bool timed_out() const { return !byte && error == 0; }
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Opens `device` (closing what was open) at 9600 baud, 8 data bits, no parity, 1 stop bit,
  // every byte passed unchanged. Returns 0 or an error number; a failed open leaves the port
  // closed, and it remembers `device` for Reopen either way.
  virtual int Open(const std::string& device) = 0;
  // Opens the device of the last Open again (a USB adapter plugged back in, say).
  // kChannelNotOpen when Open was never called.
  virtual int Reopen() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Sends one byte, waiting at most `clear_to_send_wait` for clear-to-send first.
  virtual int Send(uint8_t byte, Nanos clear_to_send_wait) = 0;
  // Sends one byte with the port's full clear-to-send wait.
  int SendByte(uint8_t byte) { return Send(byte, kClearToSendWait); }
  // Waits at most `timeout` on the program's clock for one byte. Bytes that arrive later stay
  // queued until they are read or dropped.
  virtual ReadResult ReadByte(Nanos timeout) = 0;
  // Drops every byte that has come and is not read yet, without waiting; returns how many.
  // A closed port has none.
  virtual int DropInput() = 0;
  // Watches the line for `time`: true when nothing came. A byte that came is dropped with
  // what came along with it, and the watch ends there.
  virtual bool StaysQuiet(Nanos time) {
    if (!ReadByte(time).byte) return true;
    (void)DropInput();
    return false;
  }
  // A failure that means the device is gone (a hang-up, an I/O error, a vanished device)
  // closes the port by itself: IsOpen() is false afterwards and Reopen() may bring it back.
};

}  // namespace platform
