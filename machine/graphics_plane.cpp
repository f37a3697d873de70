// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/graphics_plane.h"

namespace machine {

// Widens a table of 4-bit levels to bytes on the first call and gives every caller a reference to
// that same array.
const std::array<Rgb, 16>& Palette() {
  // Red, green and blue levels 0..15 of each palette index.
  static constexpr uint8_t kLevels[16][3] = {{0, 0, 0},  {0, 0, 10},  {0, 10, 0},  {0, 10, 10},
                                             {10, 0, 0}, {10, 0, 10}, {10, 10, 0}, {12, 12, 12},
                                             {7, 7, 7},  {0, 0, 15},  {0, 15, 0},  {0, 15, 15},
                                             {15, 0, 0}, {15, 0, 15}, {15, 15, 0}, {15, 15, 15}};
  static const std::array<Rgb, 16> palette = [] {
    std::array<Rgb, 16> p{};
    for (int i = 0; i < 16; ++i) {
      // The factor 17 spreads 0..15 over the whole byte range: 15 gives 255, 10 gives 170, 7 gives
      // 119, so no product overflows.
      p[i] = {static_cast<uint8_t>(kLevels[i][0] * 17), static_cast<uint8_t>(kLevels[i][1] * 17),
              static_cast<uint8_t>(kLevels[i][2] * 17)};
    }
    return p;
  }();
  return palette;
}

}  // namespace machine
