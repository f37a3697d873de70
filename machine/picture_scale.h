// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the 640 x 400 picture goes in a window or on a screen, and the scaling that gets
// it there: the largest rectangle of its 16:10 shape that fits, centred, black around it.
// The picture is scaled by area: each shown pixel is the mix of the picture's pixels under
// it, weighted by how much of it each covers. At a whole factor that is each pixel repeated;
// between whole factors only the one shown pixel across each edge of a picture pixel is a
// blend, so one-pixel strokes stay sharp. The front ends (the window, the page) hand in
// their pixels.

#include <bitset>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "machine/graphics_plane.h"

namespace machine {

struct PictureRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The picture's place in an output of `width` x `height` pixels (empty when it has none).
PictureRect FitPicture(int width, int height);
// The largest size of the picture's 16:10 shape, in whole steps of 16 x 10, within
// `width` x `height`; 0 x 0 when none fits.
std::pair<int, int> FitShape(int width, int height);
// The picture pixel (x, y) that the output pixel (x, y) shows; nothing on the bars.
std::optional<std::pair<int, int>> PicturePixel(const PictureRect& picture, int x, int y);

// Where the 8-bit red, green and blue of a 32-bit output pixel lie, and the bits always
// set (an opaque alpha).
struct PixelLayout {
  int red_shift = 16;
  int green_shift = 8;
  int blue_shift = 0;
  uint32_t fixed_bits = 0;
};

// Pixels [first, end) along one axis.
struct Span {
  int first = 0;
  int end = 0;
  bool empty() const { return end <= first; }
  friend bool operator==(const Span&, const Span&) = default;
};

// A rectangle of pixels of the frame or of the picture.
struct Area {
  Span x;
  Span y;
  bool empty() const { return x.empty() || y.empty(); }
};

// What changed from the frame `shown` to `frame` in the rows `changed`, as rectangles in
// `changes`: each run of rows that differ, with the columns where they differ. `shown`
// becomes `frame` there.
void TakeChanges(const RgbFrame& frame, const std::bitset<kPlaneHeight>& changed, RgbFrame& shown,
                 std::vector<Area>& changes);

// Scales frames to one picture size. Which picture pixels a frame pixel reaches is known in
// advance, so a frame of which a few pixels changed is scaled only there, and gives the
// pixels a scaling of the whole frame would give. Enlarged, a picture pixel covers one or
// two frame pixels a side, blended with weights in 1/256; shown smaller than the frame on
// either side (a small window), a picture pixel can cover more, and the mix is worked out
// exactly instead.
class PictureScaler {
 public:
  // Pre: width > 0, height > 0.
  PictureScaler(int width, int height, const PixelLayout& layout);

  int width() const { return width_; }
  int height() const { return height_; }
  // The picture pixels that depend on the frame's pixels `frame_area`.
  Area AreaOf(const Area& frame_area) const;
  // Writes the picture pixels `area` of `frame` as 32-bit pixels, `out` pointing at the
  // first (area.x.first, area.y.first) and `pitch` bytes from one row to the next.
  void Scale(const RgbFrame& frame, const Area& area, uint8_t* out, int pitch);

 private:
  // One output pixel along an axis: the two input pixels it covers and the share of it on
  // the second in 1/256 (0 where it covers the first alone, the second then the same).
  // Shown smaller, `first` and `second` are the first and the last input pixel it covers.
  struct Tap {
    int first;
    int second;
    uint32_t weight;
  };
  static std::vector<Tap> Taps(int input, int output);
  static std::vector<Tap> Covers(int input, int output);
  static Span OutputOf(const std::vector<Tap>& taps, Span input);
  // The columns `columns` of frame row `y` scaled across into `line`.
  void ScaleAcross(const RgbFrame& frame, int y, Span columns, uint32_t* line) const;
  // The picture pixels `area`, each the exact mix of the frame pixels under it.
  void ScaleExactly(const RgbFrame& frame, const Area& area, uint8_t* out, int pitch) const;

  int width_;
  int height_;
  PixelLayout layout_;
  bool smaller_;  // shown smaller than the frame on a side
  std::vector<Tap> across_;
  std::vector<Tap> down_;
  std::vector<uint16_t> across_weights_;  // each tap's weight twice, one per 16-bit lane
  std::vector<uint32_t> lines_[2];        // two frame rows scaled across, for Scale
  int line_row_[2] = {-1, -1};
};

}  // namespace machine
