// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "machine/graphics_plane.h"

namespace {

// Colours wrap modulo 16 rather than clamp, negatives included: 17 gives 1, -1 gives 15 and -17
// gives 15, never a negative index.
TEST(PaletteIndexTest, AnyColourComesIntoTheSixteen) {
  const struct {
    int colour;
    int index;
  } cases[] = {{0, 0},   {15, 15},  {16, 0},   {17, 1},     {-1, 15},
               {-16, 0}, {-17, 15}, {255, 15}, {32767, 15}, {-32768, 0}};
  for (const auto& c : cases) EXPECT_EQ(machine::PaletteIndex(c.colour), c.index) << c.colour;
}

}  // namespace
