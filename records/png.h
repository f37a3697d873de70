// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reading and writing 8-bit RGB PNG files. Failures come back as a Status naming the file,
// never as exceptions or aborts.

#include <cstdint>
#include <string>
#include <vector>

#include "machine/graphics_plane.h"
#include "platform/status.h"

namespace records {

// A width x height picture, 3 bytes (r, g, b) per pixel, row by row.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;

  machine::Rgb At(int x, int y) const {
    const uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  static RgbImage FromFrame(const machine::RgbFrame& frame);
};

// Every write goes first to a new temporary file in the target's folder (mode 0666 less
// the umask, as any new file) and is flushed to the disk before the file takes its name,
// so nobody sees half a picture and a failed write leaves nothing behind.

// Writes the picture as `path`, replacing what stands there; a symbolic link at the name is
// itself replaced, its target left alone. Pre: rgb holds width * height * 3 bytes.
platform::Status WritePng(const std::string& path, int width, int height, const uint8_t* rgb);
platform::Status WritePng(const std::string& path, const machine::RgbFrame& frame);
platform::Status WritePng(const std::string& path, const RgbImage& image);

// Writes the frame as `base`.png, or as `base`-2.png, `base`-3.png ... when that name is
// taken (by any kind of entry). An existing file is never replaced, not even by another
// writer choosing a name at the same moment. Returns the name used.
platform::Result<std::string> WriteNewPng(const std::string& base, const machine::RgbFrame& frame);

// Reads any PNG (palette, grey, with alpha, 16 bits, interlaced) as 8-bit RGB; alpha is
// dropped. On failure `image` is left empty.
platform::Status ReadPng(const std::string& path, RgbImage& image);

}  // namespace records
