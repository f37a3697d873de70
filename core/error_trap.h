// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The error trap of the start-up readers and the box link. A procedure arms the trap by
// creating an ErrorTrap and disarms it when the object goes out of scope. While it lives, a
// failing file or port operation shows nothing and stops nothing: its error number goes to
// State::ErrorCode (the last failure wins) and the code goes on with the next step. The
// operations that may fail under the trap take the ErrorTrap by reference, so they cannot
// be called while no trap is armed. The error numbers are platform/error_numbers.h.

#include <cstdint>

#include "core/state.h"
#include "platform/error_numbers.h"

namespace core {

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
