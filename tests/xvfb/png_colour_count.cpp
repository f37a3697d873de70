// SPDX-License-Identifier: GPL-2.0-or-later
// Counts the pixels of one colour inside a rectangle of a PNG, for the window test:
//   png_colour_count FILE R G B X1 Y1 X2 Y2   (corners included)
// Prints the count; exits 2 when the file cannot be read.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/png.h"

int main(int argc, char** argv) {
  if (argc != 9) {
    std::fprintf(stderr, "usage: png_colour_count FILE R G B X1 Y1 X2 Y2\n");
    return 2;
  }
  records::RgbImage image;
  const platform::Status r = records::ReadPng(argv[1], image);
  if (!r.ok()) {
    std::fprintf(stderr, "%s\n", r.error.c_str());
    return 2;
  }
  const machine::Rgb colour{static_cast<uint8_t>(std::atoi(argv[2])),
                            static_cast<uint8_t>(std::atoi(argv[3])),
                            static_cast<uint8_t>(std::atoi(argv[4]))};
  long count = 0;
  for (int y = std::atoi(argv[6]); y <= std::atoi(argv[8]) && y < image.height; ++y) {
    for (int x = std::atoi(argv[5]); x <= std::atoi(argv[7]) && x < image.width; ++x) {
      if (x >= 0 && y >= 0 && image.At(x, y) == colour) ++count;
    }
  }
  std::printf("%ld\n", count);
  return 0;
}
