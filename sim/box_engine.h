// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The simulated box's protocol: bytes from the program in, the box's answer out.
//   three or more 0 bytes, then 255  ->  the six identification bytes
//   242 (read channel 1)             ->  one sensor byte, the scenario's at that time
//   anything else                    ->  nothing
// The "silent" fault answers nothing; "wrong-id" answers the handshake with
// kWrongIdentification. Delays and unplugging belong to the transports.

#include <cstdint>
#include <vector>

#include "sim/faults.h"
#include "sim/scenario.h"

namespace sim {

class BoxEngine {
 public:
  BoxEngine(Scenario scenario, const Faults& faults);

  // The answer to `byte`, received `seconds` after the box started.
  std::vector<uint8_t> Receive(uint8_t byte, double seconds);

 private:
  Scenario scenario_;
  bool silent_;
  bool wrong_id_;
  int zeros_ = 0;  // 0 bytes received in a row
};

}  // namespace sim
