#pragma once
// Which port stands for each of COM1..COM4. By default COMn is the POSIX serial device
// /dev/ttyS(n-1); the host may name another device for a port (--comN=PATH) or put an
// in-process port there (the simulated box).

#include <array>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/serial_port.h"

namespace platform {

inline constexpr int kPortCount = 4;

// The shortest time between two attempts to reopen a port that went away.
inline constexpr Nanos kReopenSpacing = 500 * kNanosPerMilli;

class PortProvider {
 public:
  // `clock` is the program's clock; it spaces the reopen attempts. It must outlive this.
  explicit PortProvider(const Clock& clock);

  // n is 1..4 in all of these.
  void SetDevice(int n, std::string device);
  // Puts `port` (not owned, must outlive this) in place of the POSIX port of COMn.
  void SetPort(int n, SerialPort& port);
  SerialPort& Port(int n);
  const std::string& Device(int n) const;

  // True when COMn may try to reopen now: at most once per kReopenSpacing. Each true counts
  // as an attempt.
  bool TakeReopenTurn(int n);

 private:
  struct Slot {
    std::string device;
    std::unique_ptr<SerialPort> owned;  // the POSIX port, made on first use
    SerialPort* port = nullptr;         // the port in use: `owned` or one set from outside
    Nanos next_reopen = 0;
    bool reopened_before = false;
  };
  Slot& At(int n);
  const Slot& At(int n) const;

  const Clock& clock_;
  std::array<Slot, kPortCount> slots_;
};

}  // namespace platform
