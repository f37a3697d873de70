// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The graphics plane: 640 x 400 palette indices, 0..15, under the text plane.
// (0, 0) is the top-left pixel; y grows downward.

#include <array>
#include <cstdint>

namespace machine {

inline constexpr int kPlaneWidth = 640;
inline constexpr int kPlaneHeight = 400;

struct Rgb {
  uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The 16 colours; a level n of 0..15 is 17 * n of 0..255.
const std::array<Rgb, 16>& Palette();

// Brings any colour into 0..15: the non-negative remainder of 16.
constexpr uint8_t PaletteIndex(int colour) {
  return static_cast<uint8_t>(((colour % 16) + 16) % 16);
}

struct GraphicsPlane {
  std::array<uint8_t, kPlaneWidth * kPlaneHeight> pixels{};
  // Bumped by every change, so a front end composites only when something changed.
  uint64_t generation = 0;

  uint8_t At(int x, int y) const { return pixels[y * kPlaneWidth + x]; }
  // Pre: 0 <= x < 640, 0 <= y < 400, colour 0..15. Callers clip; this does not.
  void Set(int x, int y, uint8_t colour) { pixels[y * kPlaneWidth + x] = colour; }
  void Clear() {
    pixels.fill(0);
    ++generation;
  }
};

// A composited frame: 640 x 400 pixels, 3 bytes (r, g, b) each, row by row.
struct RgbFrame {
  std::array<uint8_t, kPlaneWidth * kPlaneHeight * 3> bytes{};
  Rgb At(int x, int y) const {
    const uint8_t* p = &bytes[(y * kPlaneWidth + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

}  // namespace machine
