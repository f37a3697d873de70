// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Which port stands for each of COM1..COM4. By default COMn is the POSIX serial device
// /dev/ttyS(n-1); the host names another device for a port (--comN=PATH, or a device it
// found) or puts an in-process port there (the simulated box). Why a POSIX port's device
// could not be opened is reported once each time the reason changes, not on every retry, as
// what happened (the port, its device, the errno): what the teacher is told of it is chosen
// above (messages/port_failures.h). How the box link is doing between readings is the
// link's own business (core/box_link.h).

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial_port.h"

namespace platform {

inline constexpr int kPortCount = 4;

// A POSIX port's device that could not be opened.
struct PortFailure {
  int port = 0;        // n of COMn
  std::string device;  // as PrintableDevice gives it
  int errno_value = 0;
};

// `device` as it may be printed: control characters, DEL, a backslash and bytes that are not
// UTF-8 written as \xNN, so that a device's name cannot move the terminal's cursor or hide
// what it is.
std::string PrintableDevice(std::string_view device);

class PortProvider {
 public:
  // Who hears the failures to open a device (the program's voice); without one (a test of
  // the ports alone) they go nowhere.
  using FailureObserver = std::function<void(const PortFailure& failure)>;
  explicit PortProvider(FailureObserver observer = {});

  // n is 1..4 in all of these.
  void SetDevice(int n, std::string device);
  // Puts `port` (not owned, must outlive this) in place of the POSIX port of COMn.
  // `where` names it in messages (by default "COMn"); a value may carry an English and a
  // Japanese form, as the messages' values do.
  void SetPort(int n, SerialPort& port, std::string where = {});
  SerialPort& Port(int n);
  const std::string& Device(int n) const;

  // "COM1 (/dev/ttyUSB0)" for a device, "COM1" for a port put in from outside.
  std::string Name(int n) const;

  // Where COMn's box is looked for, for the teacher: the device, or "COM1" for a port put
  // in from outside.
  std::string Where(int n) const;

 private:
  struct Slot {
    std::string device;
    std::unique_ptr<SerialPort> owned;  // the POSIX port, made on first use
    // The last failure to open it that was reported (errno 0: none since it last opened).
    PortFailure failure_told;
    SerialPort* port = nullptr;  // the port in use: `owned` or one set from outside
    std::string where;           // the name of a port set from outside
  };
  Slot& At(int n);
  const Slot& At(int n) const;
  // How an open of COMn's POSIX port went (0 or the errno of the failure).
  void Opened(int n, const std::string& device, int errno_value);

  FailureObserver failure_observer_;
  std::array<Slot, kPortCount> slots_;
};

}  // namespace platform
