// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace core {
namespace {

// Checks the conversions between numbers and their text in both directions. Two tables pair inputs
// with exact results, one for reading and one for writing, and the last test feeds the written
// text back to the reader. Text too large for a double reads as this limit, with its sign.
constexpr double kDoubleMax = std::numeric_limits<double>::max();

TEST(ReadNumberTest, TakesTheNumberAtTheStartOfTheText) {
  struct Case {
    std::string text;
    double expected;
  };
  // Reading stops at the first character that cannot continue the number, and text without a
  // number gives 0. A bare & means octal, so &17 is 1 * 8 + 7 = 15, while &8 has no octal digit.
  const Case cases[] = {
      {"3", 3},
      {"  2.5", 2.5},
      {"\t7", 7},
      {"\x81\x40 12", 12},  // a full-width blank, then an ASCII one
      {"+4", 4},
      {"-7x", -7},
      {".5", 0.5},
      {"5.", 5},
      {"1.2.3", 1.2},
      {"1 2", 1},
      {"3\x82\xa0", 3},  // a number followed by a Japanese character
      {"1.5E2", 150},
      {"1.5d2", 150},
      {"25e-1", 2.5},
      {"2e", 2},  // an exponent without digits is no exponent
      {"2e+", 2},
      {"1e5x", 1e5},
      {"&H1F", 31},
      {"&hff", 255},
      {"&O17", 15},
      {"&17", 15},
      {"&H", 0},
      {"&8", 0},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"--1", 0},
      {". 5", 0},
      {"\x82\x50", 0},  // a full-width digit is no digit
      {"1e999", kDoubleMax},
      {"-1e999", -kDoubleMax},
      {"1e-999", 0},
      {"&H" + std::string(300, 'F'), kDoubleMax},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadNumber(c.text), c.expected) << '"' << c.text << '"';
}

TEST(NumberTextTest, BlankOrMinusThenAtMostSevenSignificantDigits) {
  struct Case {
    double value;
    std::string expected;
  };
  // 1234567 fits in seven digits, but 1e7 needs eight and takes an exponent. Values beyond the
  // float range stop at its limit, and NaN prints as zero.
  const Case cases[] = {
      {23, " 23"},
      {12.5, " 12.5"},
      {-5, "-5"},
      {-40, "-40"},
      {0, " 0"},
      {-0.0, " 0"},
      {100, " 100"},
      {0.5, " .5"},
      {-0.25, "-.25"},
      {21.3, " 21.3"},  // the float nearest 21.3 is 21.2999992
      {0.1, " .1"},
      {1.0 / 3, " .3333333"},
      {2.0 / 3, " .6666667"},
      {2.00000001, " 2"},
      {123456.7, " 123456.7"},
      {1234567, " 1234567"},
      {1e7, " 1E+07"},
      {12345678, " 1.234568E+07"},
      {-2.5e12, "-2.5E+12"},
      {1e-7, " .0000001"},
      {1e-8, " 1E-08"},
      {1.5e-20, " 1.5E-20"},
      {1e39, " 3.402823E+38"},
      {-std::numeric_limits<double>::infinity(), "-3.402823E+38"},
      {std::nan(""), " 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.expected) << c.value;
}

TEST(NumberTextTest, ReadsBackAsTheSameFloat) {
  // 21.3f prints with a leading blank as 21.3, which reads as a double; only the cast back to
  // float makes the two equal.
  for (const float f : {21.3f, -12.75f, 0.125f, 99.9f, 1234.567f, -0.001f}) {
    EXPECT_EQ(static_cast<float>(ReadNumber(NumberText(f))), f) << NumberText(f);
  }
}

}  // namespace
}  // namespace core
