// SPDX-License-Identifier: GPL-2.0-or-later
#include "sim/box_engine.h"

#include <string_view>

#include "core/box_link.h"

namespace sim {

// Answers one received byte at a time, remembering only the run of 0 bytes before it; both
// identifications must match in size, so that the wrong one differs in content alone.
static_assert(sizeof kWrongIdentification == sizeof core::kBoxIdentification);

BoxEngine::BoxEngine(Scenario scenario, const Faults& faults)
    : scenario_(std::move(scenario)), silent_(faults.silent), wrong_id_(faults.wrong_id) {}

std::vector<uint8_t> BoxEngine::Receive(uint8_t byte, double seconds) {
  // Saved before the update, since the 255 itself resets the run: 0, 0, 0, 255 still sees 3.
  const int zeros = zeros_;
  zeros_ = byte == 0 ? zeros_ + 1 : 0;
  if (silent_) return {};
  if (byte == 255 && zeros >= 3) {
    const std::string_view id = wrong_id_ ? kWrongIdentification : core::kBoxIdentification;
    return std::vector<uint8_t>(id.begin(), id.end());
  }
  if (byte == 242) return {scenario_(seconds)};
  return {};
}

}  // namespace sim
