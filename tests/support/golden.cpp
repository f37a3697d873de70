// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace support {

namespace {

// Compares an image with a stored PNG byte for byte and leaves evidence beside it when they
// differ. The environment variable, when it is exactly 1, turns the same call into a rewrite of
// the PNG with no comparison. Otherwise an unreadable golden or one of another size gets just the
// actual image written, while equal sizes with different bytes get a diff image as well. A match
// removes what an earlier mismatch left.
bool UpdateRequested() {
  const char* v = std::getenv("ONDOKEI_UPDATE_GOLDEN");
  return v != nullptr && std::string_view(v) == "1";
}

// The golden dimmed to a third of its brightness, with every differing pixel pure red.
records::RgbImage DiffImage(const records::RgbImage& expected, const records::RgbImage& actual) {
  records::RgbImage diff{expected.width, expected.height,
                         std::vector<uint8_t>(expected.bytes.size())};
  // Three bytes make a pixel. Both images must have the same size, since actual is read at the
  // offsets of expected; the caller returns early when the sizes differ.
  for (size_t i = 0; i < expected.bytes.size(); i += 3) {
    const bool same = expected.bytes[i] == actual.bytes[i] &&
                      expected.bytes[i + 1] == actual.bytes[i + 1] &&
                      expected.bytes[i + 2] == actual.bytes[i + 2];
    for (int k = 0; k < 3; ++k) {
      // This is integer division: a matching byte of 200 becomes 66, while a differing pixel
      // becomes 255, 0, 0.
      diff.bytes[i + k] = same ? expected.bytes[i + k] / 3 : (k == 0 ? 255 : 0);
    }
  }
  return diff;
}

}  // namespace

void ExpectMatchesGoldenIn(const std::string& dir, const records::RgbImage& actual,
                           std::string_view name) {
  const std::string base = dir + "/" + std::string(name);
  const std::string golden_path = base + ".png";
  const std::string actual_path = base + ".actual.png";
  const std::string diff_path = base + ".diff.png";

  if (UpdateRequested()) {
    const platform::Status written = records::WritePng(golden_path, actual);
    EXPECT_TRUE(written.ok()) << written.error;
    // The images of an earlier mismatch say nothing about the new golden. If there are none,
    // remove fails and the result is ignored.
    std::remove(actual_path.c_str());
    std::remove(diff_path.c_str());
    return;
  }

  records::RgbImage expected;
  const platform::Status read = records::ReadPng(golden_path, expected);
  if (!read.ok()) {
    (void)records::WritePng(actual_path, actual);
    ADD_FAILURE() << read.error << "\nThe screen is in " << actual_path
                  << "; to accept it: ONDOKEI_UPDATE_GOLDEN=1 ctest --preset default";
    return;
  }
  if (expected.width != actual.width || expected.height != actual.height) {
    (void)records::WritePng(actual_path, actual);
    ADD_FAILURE() << golden_path << " is " << expected.width << "x" << expected.height
                  << ", the screen " << actual.width << "x" << actual.height << "; see "
                  << actual_path;
    return;
  }
  if (expected.bytes == actual.bytes) {
    std::remove(actual_path.c_str());
    std::remove(diff_path.c_str());
    return;
  }

  int differing = 0;
  int first_x = -1;
  int first_y = -1;
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      if (expected.At(x, y) == actual.At(x, y)) continue;
      // The count before the increment is 0 just once, so the position kept is the leftmost
      // differing pixel of the topmost differing row.
      if (differing++ == 0) {
        first_x = x;
        first_y = y;
      }
    }
  }
  const platform::Status a = records::WritePng(actual_path, actual);
  const platform::Status d = records::WritePng(diff_path, DiffImage(expected, actual));
  const machine::Rgb e = expected.At(first_x, first_y);
  const machine::Rgb g = actual.At(first_x, first_y);
  ADD_FAILURE() << "the screen differs from " << golden_path << " in " << differing
                << " pixels, the first at (" << first_x << ", " << first_y << "): expected ("
                << int{e.r} << "," << int{e.g} << "," << int{e.b} << "), got (" << int{g.r} << ","
                << int{g.g} << "," << int{g.b} << ")\nsee " << actual_path << " and " << diff_path
                << (a.ok() ? "" : "\n" + a.error) << (d.ok() ? "" : "\n" + d.error)
                << "\nafter a deliberate change: ONDOKEI_UPDATE_GOLDEN=1 ctest --preset default";
}

}  // namespace support
