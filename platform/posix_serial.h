// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The serial port of a POSIX system through termios: raw, 9600 baud, 8N1, the carrier line
// ignored, no flow control, no modem line waited for at open. Bytes 0..255 pass unchanged.
//
// Waits run on the real (steady) clock, since a real device answers in real time:
// - a send waits up to its clear-to-send wait, polling TIOCMGET. A device
//   without modem lines (a pseudo-terminal answers ENOTTY or EINVAL) counts as raised;
// - a read waits up to its timeout in ppoll;
// - dropping the input reads what is there without waiting.
//
// An open takes an advisory lock (flock) on the device and keeps it while the port is open;
// a device that another program has locked, or holds exclusively (TIOCEXCL), is busy.

#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/unique_fd.h"

namespace platform {

// Puts the terminal `fd` into the port's mode (raw, 9600 8N1, CLOCAL, no flow control,
// reads return at once). Returns 0 or the errno of the failing call.
int SetRawSerialMode(int fd);

// The error number (serial_port.h) of an errno from opening a device.
int OpenErrorNumber(int errno_value);

class PosixSerial : public SerialPort {
 public:
  // Hears how every open went: the device and 0, or the errno of the failure (EBUSY also
  // when another program holds the device's lock).
  using OpenObserver = std::function<void(const std::string& device, int errno_value)>;

  PosixSerial() = default;
  explicit PosixSerial(OpenObserver observer) : observer_(std::move(observer)) {}

  int Open(const std::string& device) override;
  int Reopen() override;
  void Close() override { fd_.Reset(); }
  bool IsOpen() const override { return fd_.Valid(); }
  int Send(uint8_t byte, Nanos clear_to_send_wait) override;
  ReadResult ReadByte(Nanos timeout) override;
  int DropInput() override;

 private:
  // Opens `device` into fd_; returns 0 or the errno of the failure.
  int OpenDevice(const std::string& device);
  int WaitClearToSend(Nanos deadline);
  // Closes the port after a failed send or read and returns the error number for it.
  int Lost(int errno_value);

  OpenObserver observer_;
  UniqueFd fd_;
  std::string device_;
  bool has_modem_lines_ = true;
  SteadyClock clock_;
};

}  // namespace platform
