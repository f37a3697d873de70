// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Faults of the simulated box, given as texts:
//   silent        never answers
//   wrong-id      answers the handshake with kWrongIdentification
//   slow=MS       every answer comes MS milliseconds late
//   unplug=S1-S2  the box is gone from second S1 to second S2 of its clock: the device
//                 cannot be opened, sends and reads fail

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/status.h"

namespace sim {

// An identification that differs from the real one in its first byte.
inline constexpr char kWrongIdentification[] = "WRONG!";

struct Faults {
  bool silent = false;
  bool wrong_id = false;
  platform::Nanos delay = 0;  // slow=MS
  bool unplug = false;
  double unplug_from = 0;  // seconds
  double unplug_to = 0;

  bool UnpluggedAt(double seconds) const {
    return unplug && seconds >= unplug_from && seconds < unplug_to;
  }
};

// Adds the fault `text` to `faults`; fails saying what the fault should look like.
platform::Status AddFault(std::string_view text, Faults& faults);

}  // namespace sim
