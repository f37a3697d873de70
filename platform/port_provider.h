// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Which port stands for each of COM1..COM4. By default COMn is the POSIX serial device
// /dev/ttyS(n-1); the host names another device for a port (--comN=PATH, or a device it
// found) or puts an in-process port there (the simulated box). Why a POSIX port's device
// could not be opened is said once each time the reason changes, not on every retry. How the
// box link is doing between readings is the link's own business (core/box_link.h).

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/serial_port.h"

namespace platform {

inline constexpr int kPortCount = 4;

// `device` as it may be printed: control characters, DEL, a backslash and bytes that are not
// UTF-8 written as \xNN, so that a device's name cannot move the terminal's cursor or hide
// what it is.
std::string PrintableDevice(std::string_view device);

class PortProvider {
 public:
  PortProvider();

  // n is 1..4 in all of these.
  void SetDevice(int n, std::string device);
  // Puts `port` (not owned, must outlive this) in place of the POSIX port of COMn.
  void SetPort(int n, SerialPort& port);
  SerialPort& Port(int n);
  const std::string& Device(int n) const;

  // "COM1 (/dev/ttyUSB0)" for a device, "COM1" for a port put in from outside.
  std::string Name(int n) const;

  // Where the failures to open a device are said (not owned, must outlive this); without
  // one they go nowhere.
  void SetDiagnostics(Diagnostics& diagnostics) { diagnostics_ = &diagnostics; }
  // Where COMn's box is looked for, for the teacher: the device, or "COM1" for a port put
  // in from outside.
  std::string Where(int n) const;

 private:
  struct Slot {
    std::string device;
    std::unique_ptr<SerialPort> owned;  // the POSIX port, made on first use
    std::string failure_said;           // the last failure to open it that was said
    SerialPort* port = nullptr;         // the port in use: `owned` or one set from outside
  };
  Slot& At(int n);
  const Slot& At(int n) const;
  // How an open of COMn's POSIX port went (0 or the errno of the failure).
  void Opened(int n, const std::string& device, int errno_value);

  Diagnostics* diagnostics_ = nullptr;
  std::array<Slot, kPortCount> slots_;
};

}  // namespace platform
