// SPDX-License-Identifier: GPL-2.0-or-later
// Reads a screen dump of the X root window (`xwd -root`, 24-bit colour) for the window
// tests:
//   xwd_picture FILE [OUT.png]
// Prints the bounding box of the pixels that are not black as "X Y WIDTH HEIGHT" (all 0
// when every pixel is black) and, given OUT.png, writes the dump as a PNG to look at.
// Exits 2 when the file cannot be read.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "records/png.h"

namespace {

// The dump's header: 25 big-endian 32-bit fields, then the window's name.
enum Field {
  kHeaderSize = 0,
  kFormat = 2,
  kWidth = 4,
  kHeight = 5,
  kByteOrder = 7,
  kBitsPerPixel = 11,
  kBytesPerLine = 12,
  kRedMask = 14,
  kGreenMask = 15,
  kBlueMask = 16,
  kColours = 19,
  kFieldCount = 25,
};
constexpr uint32_t kZPixmap = 2;
constexpr size_t kColourEntryBytes = 12;

uint32_t BigEndian32(const std::vector<uint8_t>& d, size_t at) {
  return uint32_t{d[at]} << 24 | uint32_t{d[at + 1]} << 16 | uint32_t{d[at + 2]} << 8 | d[at + 3];
}

uint8_t Channel(uint32_t pixel, uint32_t mask) {
  return mask == 0 ? 0 : static_cast<uint8_t>((pixel & mask) >> std::countr_zero(mask));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: xwd_picture FILE [OUT.png]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  if (d.size() < kFieldCount * 4) {
    std::fprintf(stderr, "%s: not a screen dump\n", argv[1]);
    return 2;
  }
  auto field = [&d](Field f) { return BigEndian32(d, static_cast<size_t>(f) * 4); };
  const int width = static_cast<int>(field(kWidth));
  const int height = static_cast<int>(field(kHeight));
  const size_t line = field(kBytesPerLine);
  const size_t data = field(kHeaderSize) + field(kColours) * kColourEntryBytes;
  const size_t pixel_bytes = field(kBitsPerPixel) / 8;
  if (field(kFormat) != kZPixmap || (field(kBitsPerPixel) != 24 && field(kBitsPerPixel) != 32) ||
      width <= 0 || height <= 0 || line < static_cast<size_t>(width) * pixel_bytes ||
      data + line * height > d.size()) {
    std::fprintf(stderr, "%s: not a 24-bit colour dump\n", argv[1]);
    return 2;
  }
  const bool msb_first = field(kByteOrder) == 1;
  records::RgbImage image;
  image.width = width;
  image.height = height;
  image.bytes.resize(static_cast<size_t>(width) * height * 3);
  int x1 = width, y1 = height, x2 = -1, y2 = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = data + y * line + x * pixel_bytes;
      uint32_t pixel = 0;
      for (size_t i = 0; i < pixel_bytes; ++i) {
        pixel |= uint32_t{d[at + i]} << (msb_first ? 8 * (pixel_bytes - 1 - i) : 8 * i);
      }
      uint8_t* rgb = &image.bytes[(static_cast<size_t>(y) * width + x) * 3];
      rgb[0] = Channel(pixel, field(kRedMask));
      rgb[1] = Channel(pixel, field(kGreenMask));
      rgb[2] = Channel(pixel, field(kBlueMask));
      if (rgb[0] != 0 || rgb[1] != 0 || rgb[2] != 0) {
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
      }
    }
  }
  if (x2 < 0) {
    std::printf("0 0 0 0\n");
  } else {
    std::printf("%d %d %d %d\n", x1, y1, x2 - x1 + 1, y2 - y1 + 1);
  }
  if (argc == 3) {
    const platform::Status r = records::WritePng(argv[2], image);
    if (!r.ok()) {
      std::fprintf(stderr, "%s\n", r.error.c_str());
      return 2;
    }
  }
  return 0;
}
