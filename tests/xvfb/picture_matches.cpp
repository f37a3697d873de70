// SPDX-License-Identifier: GPL-2.0-or-later
// Compares the picture a window shows with the program's own screenshot, for the window
// tests:
//   picture_matches SCREEN.png SHOT.png X Y WIDTH HEIGHT
// SCREEN.png is a dump of the screen (xwd_picture's), SHOT.png the program's 640 x 400
// screenshot, and X Y WIDTH HEIGHT the window's place on the screen. The picture's place in
// the window is the window's layout (host/sdl/window_layout.h); the screenshot is scaled to
// it as the window scales frames (machine/picture_scale.h). Prints the picture's and the
// strip's places on the screen and how many of the picture's pixels differ:
//   "PX PY PW PH SX SY SW SH DIFFERENT"
// Exits 2 when a file cannot be read or the picture lies off the screen.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "host/sdl/window_layout.h"
#include "machine/picture_scale.h"
#include "records/png.h"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: picture_matches SCREEN.png SHOT.png X Y WIDTH HEIGHT\n");
    return 2;
  }
  records::RgbImage screen, shot;
  for (const auto& [path, image] : {std::pair{argv[1], &screen}, std::pair{argv[2], &shot}}) {
    if (const platform::Status r = records::ReadPng(path, *image); !r.ok()) {
      std::fprintf(stderr, "%s\n", r.error.c_str());
      return 2;
    }
  }
  if (shot.width != machine::kPlaneWidth || shot.height != machine::kPlaneHeight) {
    std::fprintf(stderr, "%s: not a screenshot of 640 x 400\n", argv[2]);
    return 2;
  }
  const int x0 = std::atoi(argv[3]), y0 = std::atoi(argv[4]);
  const host::WindowLayout layout = host::LayOutWindow(std::atoi(argv[5]), std::atoi(argv[6]));
  const machine::PictureRect& p = layout.picture;
  const machine::PictureRect& s = layout.strip;
  if (p.w <= 0 || x0 + p.x < 0 || y0 + p.y < 0 || x0 + p.x + p.w > screen.width ||
      y0 + p.y + p.h > screen.height) {
    std::fprintf(stderr, "the picture lies off the screen\n");
    return 2;
  }
  auto frame = std::make_unique<machine::RgbFrame>();
  std::copy(shot.bytes.begin(), shot.bytes.end(), frame->bytes.begin());
  // Red in the top byte, blue in the lowest: each pixel read back as its bytes.
  machine::PictureScaler scaler(p.w, p.h, machine::PixelLayout{});
  std::vector<uint32_t> scaled(static_cast<size_t>(p.w) * p.h);
  scaler.Scale(*frame, {{0, p.w}, {0, p.h}}, reinterpret_cast<uint8_t*>(scaled.data()), p.w * 4);
  long different = 0;
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) {
      const uint32_t want = scaled[static_cast<size_t>(y) * p.w + x];
      const machine::Rgb seen = screen.At(x0 + p.x + x, y0 + p.y + y);
      const machine::Rgb wanted{static_cast<uint8_t>(want >> 16), static_cast<uint8_t>(want >> 8),
                                static_cast<uint8_t>(want)};
      if (!(seen == wanted)) ++different;
    }
  }
  std::printf("%d %d %d %d %d %d %d %d %ld\n", x0 + p.x, y0 + p.y, p.w, p.h, x0 + s.x, y0 + s.y,
              s.w, s.h, different);
  return 0;
}
