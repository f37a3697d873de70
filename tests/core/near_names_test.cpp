// SPDX-License-Identifier: GPL-2.0-or-later
// The edit distance that finds the setting a mistyped key stands for: one insertion,
// deletion, substitution or exchange of neighbours is one edit, the letters in any case.

#include "core/near_names.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

namespace {

TEST(EditDistanceTest, EditsBetweenNames) {
  const struct {
    std::string_view a, b;
    std::size_t distance;
  } cases[] = {
      {"", "", 0},
      {"MAX", "Max", 0},   // letters in any case
      {"MAXX", "Max", 1},  // an insertion
      {"MX", "Max", 1},    // a deletion
      {"MXA", "Max", 1},   // neighbours exchanged
      {"MIX", "Max", 1},   // a substitution
      {"MAXXX", "Max", 2},
      {"XAM", "Max", 2},  // an exchange of letters that are not neighbours
      {"Max", "Min", 2},
      {"", "Port", 4},
      {"Zidou", "", 5},
      {"kitten", "sitting", 3},
      {"ABCD", "BADC", 2},  // two exchanges
      {"CA", "ABC", 3},     // no character is edited twice
      {"GRPHWAK", "GrphWaku", 1},
      {"ONDOKEIGLASWAKU", "OndokeiGlassWaku", 1},
      {"[", "{", 1},  // only A-Z and a-z are folded
      {"@", "`", 1},
      {"\x82\x60", "\x82\x81", 1},  // a full-width letter's bytes are bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::EditDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(core::EditDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
  }
}

}  // namespace
