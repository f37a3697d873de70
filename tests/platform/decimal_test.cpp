// SPDX-License-Identifier: GPL-2.0-or-later
// The number reader and writers must give what std::from_chars and std::to_chars give, so
// that the web build (whose C++ library lacks them) reads and writes numbers alike.
#include "platform/decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace platform {
namespace {

TEST(DecimalTest, ReadsAsFromCharsDoes) {
  const char* const cases[] = {
      "0",
      "-0",
      "12.5",
      "00012.5000",
      ".5",
      "5.",
      "-.25e1",
      "1e5",
      "1E-5",
      "1e",
      "1e+",
      "1e-x",
      "2.5e+3x",
      "7 8",
      "1.5.5",
      "",
      "-",
      ".",
      "-.",
      "+1",
      " 1",
      "e5",
      "abc",
      "1e-310",
      "1e-330",
      "2e-324",
      "3e-324",
      "1e309",
      "-1e309",
      "0e999",
      "0.0e-999",
      "1e0400",
      "1.7976931348623158e308",
      "1.7976931348623159e308",
      "0.1",
      "0.30000000000000004",
      "123456789012345678901234567890",
      "4.9406564584124654e-324",
      "2.2250738585072011e-308",
  };
  for (const char* text : cases) {
    const char* end = text + std::strlen(text);
    // Both start from the same odd value because std::from_chars leaves its output alone when
    // nothing matches. For "abc" both must still hold -7, so a reader that stored 0 on failure
    // would be caught by the bit comparison.
    double ours = -7, theirs = -7;
    const std::from_chars_result a = ReadDecimal(text, end, ours);
    const std::from_chars_result b = std::from_chars(text, end, theirs);
    EXPECT_EQ(a.ec, b.ec) << text;
    // Where reading stops matters as much as the value: "1e+" has no exponent digits, so only "1"
    // is taken and the offset is 1, while "2.5e+3x" stops at 6, before the x.
    EXPECT_EQ(a.ptr - text, b.ptr - text) << text;
    // Compared as bits because 0.0 == -0.0 holds, so a lost sign in "-0" would pass an ordinary
    // comparison.
    EXPECT_EQ(std::bit_cast<uint64_t>(ours), std::bit_cast<uint64_t>(theirs)) << text;
  }
}

// The reference text for T's own precision. The type must not be widened on the way: 0.1f gives
// "0.1" as a float but a much longer text as a double. std::to_chars writes no terminating zero,
// so the string is cut at r.ptr.
template <typename T>
std::string StdShortest(T value) {
  char buffer[64];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

TEST(DecimalTest, WritesTheShortestTextAsToCharsDoes) {
  const double doubles[] = {0.0,
                            -0.0,
                            1,
                            100,
                            1e15,
                            1e16,
                            1e17,
                            1e21,
                            1e22,
                            1e23,
                            0.1,
                            0.001,
                            1e-5,
                            1e-7,
                            123456789,
                            1234567890123456789.0,
                            5e-324,
                            2.5e-308,
                            std::numeric_limits<double>::max(),
                            21.25,
                            -3.75,
                            9007199254740992.0,
                            std::numeric_limits<double>::infinity(),
                            0.3,
                            1.0 / 3};
  for (double d : doubles) EXPECT_EQ(ShortestDecimal(d), StdShortest(d)) << StdShortest(d);
  const float floats[] = {0.0f, 6.6f,    21.25f, 100,         1e7f,      1e8f,  1e-5f,
                          0.1f, 3.4e38f, 1e-45f, 16777216.0f, 123456.7f, -0.0f, 1.0f / 3};
  for (float f : floats) EXPECT_EQ(ShortestDecimal(f), StdShortest(f)) << StdShortest(f);

  // Every power of two (where a value's neighbours are unevenly far), and random bits.
  for (int e = -1074; e <= 1023; ++e) {
    // The exponents run from the smallest subnormal, 2^-1074, to the largest finite power, 2^1023,
    // so ldexp is exact throughout. The float loop does the same from 2^-149 to 2^127.
    const double d = std::ldexp(1.0, e);
    ASSERT_EQ(ShortestDecimal(d), StdShortest(d)) << e;
  }
  for (int e = -149; e <= 127; ++e) {
    const float f = std::ldexp(1.0f, e);
    ASSERT_EQ(ShortestDecimal(f), StdShortest(f)) << e;
  }
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(20261220);
  for (int i = 0; i < 10000; ++i) {
    const double d = std::bit_cast<double>(random());
    const float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
    // Random bits can form a NaN, whose text is not compared here. Infinities and subnormals still
    // go through.
    if (!std::isnan(d)) {
      ASSERT_EQ(ShortestDecimal(d), StdShortest(d));
    }
    if (!std::isnan(f)) {
      ASSERT_EQ(ShortestDecimal(f), StdShortest(f));
    }
  }
}

// Six digits follow the point, so 12345678 becomes "1.234568e+07". 9.9999995 lies right where
// rounding may carry into the exponent, so its exact binary value has to decide.
TEST(DecimalTest, WritesScientificAsToCharsDoes) {
  const double values[] = {0.0, 1.5, 12345678.0, 0.5, 2.5e-7, 9.9999995, 1e300, 5e-324, 21.25f};
  for (double v : values) {
    char buffer[64];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 6);
    EXPECT_EQ(ScientificDecimal(v, 6), std::string(buffer, r.ptr));
  }
}

}  // namespace
}  // namespace platform
