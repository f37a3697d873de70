// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/golden.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/temp_folder.h"

namespace support {
namespace {

// Takes the golden-image check through one cycle in a temporary folder: no golden yet, golden
// written on request, a match, then a mismatch, each step relying on files left by the one before.
bool Exists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

TEST(GoldenTest, UpdateThenMatchThenReportDifferences) {
  const TempFolder temp;
  const std::string dir = temp.path().string();
  records::RgbImage image{4, 3, std::vector<uint8_t>(36, 50)};

  EXPECT_NONFATAL_FAILURE(ExpectMatchesGoldenIn(dir, image, "g"), "ONDOKEI_UPDATE_GOLDEN=1");
  EXPECT_TRUE(Exists(dir + "/g.actual.png"));

  ASSERT_EQ(setenv("ONDOKEI_UPDATE_GOLDEN", "1", 1), 0);
  ExpectMatchesGoldenIn(dir, image, "g");
  // Unset before the calls below, which must compare with the golden rather than write it anew.
  ASSERT_EQ(unsetenv("ONDOKEI_UPDATE_GOLDEN"), 0);
  // The update also clears the picture left by the first failure.
  EXPECT_FALSE(Exists(dir + "/g.actual.png"));

  ExpectMatchesGoldenIn(dir, image, "g");  // passes

  // Byte 15 is the red of pixel 5, and 5 = 1 * 4 + 1 in rows of four.
  image.bytes[3 * 5] = 255;  // pixel (1, 1)
  EXPECT_NONFATAL_FAILURE(ExpectMatchesGoldenIn(dir, image, "g"), "1 pixels, the first at (1, 1)");
  records::RgbImage diff;
  ASSERT_TRUE(records::ReadPng(dir + "/g.diff.png", diff).ok());
  EXPECT_EQ(diff.At(1, 1), (machine::Rgb{255, 0, 0}));
  EXPECT_EQ(diff.At(0, 0), (machine::Rgb{16, 16, 16}));
  records::RgbImage actual;
  ASSERT_TRUE(records::ReadPng(dir + "/g.actual.png", actual).ok());
  EXPECT_EQ(actual.bytes, image.bytes);
}

}  // namespace
}  // namespace support
