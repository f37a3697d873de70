// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Pictures for the share's tests.

#include <cstdint>
#include <random>

#include "machine/front_end.h"
#include "machine/graphics_plane.h"

namespace support {

// A frame whose every pixel differs from the next: its message is as large as a picture's
// gets (about 1 MB), so a few of them fill a connection's buffers.
inline machine::RgbFrame NoisyFrame(unsigned seed) {
  machine::RgbFrame frame;
  std::mt19937 random(seed);
  for (uint8_t& b : frame.bytes) b = static_cast<uint8_t>(random());
  return frame;
}

inline machine::ChangedRows AllRows() {
  machine::ChangedRows rows;
  rows.set();
  return rows;
}

}  // namespace support
