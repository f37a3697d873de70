#pragma once
// Which port stands for each of COM1..COM4. By default COMn is the POSIX serial device
// /dev/ttyS(n-1); the host names another device for a port (--comN=PATH, or a device it
// found) or puts an in-process port there (the simulated box). Each port also keeps how its link is
// doing between readings, and the provider knows where the link's messages go: among them, why a
// POSIX port's device could not be opened, said once each time the reason changes, not on
// every retry.

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/serial_port.h"

namespace platform {

inline constexpr int kPortCount = 4;

// The shortest time between two attempts to reopen a port that went away.
inline constexpr Nanos kReopenSpacing = 500 * kNanosPerMilli;

// What the box link keeps about one port from one reading to the next.
struct LinkWatch {
  bool lost = false;                // readings count again only after the box identified itself
  bool answered = false;            // the box has answered since the link was last lost
  bool unanswered = false;          // the last reading got no answer
  Nanos unanswered_since = 0;       // the first reading of the current run without an answer
  bool answer_was_command = false;  // the last answer was the byte of its own command
  bool echoes = false;              // the line sends each command back before the answer
};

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
  LinkWatch& Watch(int n);
  Nanos Now() const { return clock_.Now(); }
  // "COM1 (/dev/ttyUSB0)" for a device, "COM1" for a port put in from outside.
  std::string Name(int n) const;

  // Where Say sends its lines (not owned, must outlive this); without one they go nowhere.
  void SetDiagnostics(Diagnostics& diagnostics) { diagnostics_ = &diagnostics; }
  void Say(std::string_view line) {
    if (diagnostics_ != nullptr) diagnostics_->Say(line);
  }

 private:
  struct Slot {
    std::string device;
    std::unique_ptr<SerialPort> owned;  // the POSIX port, made on first use
    std::string failure_said;           // the last failure to open it that was said
    SerialPort* port = nullptr;         // the port in use: `owned` or one set from outside
    Nanos next_reopen = 0;
    bool reopened_before = false;
    LinkWatch watch;
  };
  Slot& At(int n);
  const Slot& At(int n) const;
  // How an open of COMn's POSIX port went (0 or the errno of the failure).
  void Opened(int n, const std::string& device, int errno_value);

  const Clock& clock_;
  Diagnostics* diagnostics_ = nullptr;
  std::array<Slot, kPortCount> slots_;
};

}  // namespace platform
