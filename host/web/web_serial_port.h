// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A serial port of the page: the n-th box the user allowed the page to use (Web Serial,
// navigator.serial), at 9600 baud, 8N1, no flow control, as a POSIX port is set up. The
// page's script keeps the browser's port, its reader and the bytes that came; this side
// waits for them. Web Serial answers through promises: every wait hands the page back to
// the browser until the answer or the time is up (ASYNCIFY), so the page never blocks.
//
// - Open finds the n-th allowed port: none is kDeviceUnavailable (the box was not chosen,
//   or is unplugged); one that the browser cannot open (another tab holds it) is
//   kPermissionDenied.
// - Send waits up to its clear-to-send wait for the CTS line (a port that cannot report
//   its lines counts as raised), then writes.
// - A read waits up to its timeout for a byte.
// - A port the browser reports gone (unplugged, a read or write failed) closes by itself;
//   the next send or read is kDeviceIoError, and Reopen may bring it back.
// Waits are measured on the page's real time; where one ends without an answer, the
// program's clock is moved on to its end, so that on a virtual clock (a script run) the
// wait costs the time it would have cost.

#include <string>

#include "platform/clock.h"
#include "platform/serial_port.h"

namespace host {

class WebSerialPort : public platform::SerialPort {
 public:
  // `n` is 1..4; `clock` must outlive the port.
  WebSerialPort(int n, platform::Clock& clock) : n_(n), clock_(clock) {}
  ~WebSerialPort() override;
  WebSerialPort(const WebSerialPort&) = delete;
  WebSerialPort& operator=(const WebSerialPort&) = delete;

  int Open(const std::string& device) override;
  int Reopen() override;
  void Close() override;
  bool IsOpen() const override;
  int Send(uint8_t byte, platform::Nanos clear_to_send_wait) override;
  platform::ReadResult ReadByte(platform::Nanos timeout) override;
  int DropInput() override;

 private:
  int n_;
  platform::Clock& clock_;
  bool opened_before_ = false;
};

}  // namespace host
