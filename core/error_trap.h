#pragma once
// The error trap of the start-up readers and the box link. A procedure arms the trap by
// creating an ErrorTrap and disarms it when the object goes out of scope. While it lives, a
// failing file or port operation shows nothing and stops nothing: its error number goes to
// State::ErrorCode (the last failure wins) and the code goes on with the next step. The
// operations that may fail under the trap take the ErrorTrap by reference, so they cannot
// be called while no trap is armed.

#include <cstdint>

#include "core/state.h"

namespace core {

// Error numbers. Callers test 24, 52 and 68 by value; the others only count as non-zero.
inline constexpr int16_t kErrOverflow = 6;            // a number does not fit its variable
inline constexpr int16_t kErrDeviceTimeout = 24;      // clear-to-send did not come in time
inline constexpr int16_t kErrBadFileNumber = 52;      // an operation on a channel not open
inline constexpr int16_t kErrFileNotFound = 53;       // no such file
inline constexpr int16_t kErrInputPastEnd = 62;       // a read at the end of a file
inline constexpr int16_t kErrDeviceUnavailable = 68;  // the serial port does not exist
inline constexpr int16_t kErrPathFileAccess = 75;     // the file exists but cannot be read

class ErrorTrap {
 public:
  explicit ErrorTrap(State& state) : state_(state) {}
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Records the outcome of one operation: a non-zero `error_number` is stored in ErrorCode,
  // 0 leaves ErrorCode as it is. Returns true when the operation succeeded, so that the
  // caller skips what depended on it.
  bool Record(int16_t error_number) {
    if (error_number == 0) return true;
    state_.ErrorCode = error_number;
    return false;
  }

  State& state() { return state_; }

 private:
  State& state_;
};

// The content of a data file ends at its first byte 26 (Ctrl-Z), or at the end of the file.
inline constexpr char kEndOfContent = 26;

}  // namespace core
