// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "machine/sjis.h"

namespace display {

namespace {

// Pixel coordinates are held within +-kFar, far outside the plane, so that the line and
// circle arithmetic below never overflows whatever the world point was.
constexpr int kFar = 1 << 29;
// Circles wider than this are drawn with this radius; no real drawing comes near it.
constexpr int64_t kMaxRadius = 1 << 20;
// Macro counts saturate here; a longer move leaves the plane anyway.
constexpr int64_t kMaxCount = 1'000'000'000;

int ToPixelCoordinate(double v) {
  if (std::isnan(v)) return kFar;
  return static_cast<int>(std::clamp(v, -static_cast<double>(kFar), static_cast<double>(kFar)));
}

int ClampCorner(int v) {
  return std::clamp(v, -kFar / 2, kFar / 2);
}

// The eight macro moves; a step is one pixel on each axis the letter names.
struct MacroMove {
  char letter;
  int step_x, step_y;
};
constexpr MacroMove kMacroMoves[] = {{'U', 0, -1}, {'D', 0, 1}, {'L', -1, 0}, {'R', 1, 0},
                                     {'E', 1, -1}, {'F', 1, 1}, {'G', -1, 1}, {'H', -1, -1}};

const MacroMove* FindMove(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const MacroMove& m : kMacroMoves) {
    if (m.letter == c) return &m;
  }
  return nullptr;
}

// A drawing macro's numbers may hold spaces (not tabs: machine::IsBlank's other blank).
bool IsMacroSpace(char c) {
  return c == ' ';
}
using machine::IsDigit;

}  // namespace

Graphics::Graphics(machine::GraphicsPlane& plane) : plane_(plane) {}

void Graphics::SetViewport(int x1, int y1, int x2, int y2) {
  vx1_ = ClampCorner(std::min(x1, x2));
  vx2_ = ClampCorner(std::max(x1, x2));
  vy1_ = ClampCorner(std::min(y1, y2));
  vy2_ = ClampCorner(std::max(y1, y2));
  clip_ = {std::max(vx1_, 0), std::max(vy1_, 0), std::min(vx2_, machine::kPlaneWidth - 1),
           std::min(vy2_, machine::kPlaneHeight - 1)};
}

void Graphics::SetWorldWindow(double x1, double y1, double x2, double y2) {
  wx1_ = x1;
  wy1_ = y1;
  wx2_ = x2;
  wy2_ = y2;
  world_set_ = true;
}

Graphics::Pixel Graphics::WorldToPixel(Point p) const {
  double ox = p.x;
  double oy = p.y;
  if (world_set_) {
    // Multiply first, then divide, as the mapping is stated; an empty world axis maps one
    // unit to one pixel.
    if (wx2_ != wx1_) ox = (p.x - wx1_) * (vx2_ - vx1_) / (wx2_ - wx1_);
    if (wy2_ != wy1_) oy = (p.y - wy1_) * (vy2_ - vy1_) / (wy2_ - wy1_);
  }
  return {ToPixelCoordinate(vx1_ + std::nearbyint(ox)),
          ToPixelCoordinate(vy1_ + std::nearbyint(oy))};
}

Point Graphics::PixelToWorld(Pixel p) const {
  double x = p.x - vx1_;
  double y = p.y - vy1_;
  if (world_set_) {
    // The inverse of WorldToPixel; a viewport one pixel wide (or high) maps every world
    // point of that axis to it, so there the world window's start stands for all of them.
    if (wx2_ != wx1_) x = vx2_ != vx1_ ? wx1_ + x * (wx2_ - wx1_) / (vx2_ - vx1_) : wx1_;
    if (wy2_ != wy1_) y = vy2_ != vy1_ ? wy1_ + y * (wy2_ - wy1_) / (vy2_ - vy1_) : wy1_;
  }
  return {x, y};
}

void Graphics::PlotClipped(int x, int y, uint8_t colour) {
  if (x < clip_.x1 || x > clip_.x2 || y < clip_.y1 || y > clip_.y2) return;
  plane_.Set(x, y, colour);
}

void Graphics::LinePixels(Pixel a, Pixel b, uint8_t colour) {
  if (clip_.x1 > clip_.x2 || clip_.y1 > clip_.y2) return;
  // Step along the longer axis from the end with the smaller coordinate there; the other
  // coordinate of step i is the nearest integer to i * minor / major (halves away from the
  // start). A line and its reverse therefore paint the same pixels. Only the steps whose
  // major coordinate lies in the clip rectangle are visited.
  const int64_t dx = static_cast<int64_t>(b.x) - a.x;
  const int64_t dy = static_cast<int64_t>(b.y) - a.y;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  int64_t major = x_major ? dx : dy;
  if (major < 0) {
    std::swap(a, b);
    major = -major;
  }
  if (major == 0) {
    PlotClipped(a.x, a.y, colour);
    return;
  }
  const int64_t minor_delta =
      x_major ? static_cast<int64_t>(b.y) - a.y : static_cast<int64_t>(b.x) - a.x;
  const int64_t minor = std::llabs(minor_delta);
  const int64_t minor_sign = minor_delta < 0 ? -1 : 1;
  const int64_t start_major = x_major ? a.x : a.y;
  const int64_t start_minor = x_major ? a.y : a.x;
  const int64_t lo = x_major ? clip_.x1 : clip_.y1;
  const int64_t hi = x_major ? clip_.x2 : clip_.y2;
  const int64_t first = std::max<int64_t>(0, lo - start_major);
  const int64_t last = std::min<int64_t>(major, hi - start_major);
  for (int64_t i = first; i <= last; ++i) {
    const int64_t m = start_major + i;
    const int64_t n = start_minor + minor_sign * ((2 * i * minor + major) / (2 * major));
    if (x_major) {
      if (n >= clip_.y1 && n <= clip_.y2)
        plane_.Set(static_cast<int>(m), static_cast<int>(n), colour);
    } else {
      if (n >= clip_.x1 && n <= clip_.x2)
        plane_.Set(static_cast<int>(n), static_cast<int>(m), colour);
    }
  }
}

void Graphics::FillPixels(Pixel a, Pixel b, uint8_t colour) {
  const int x1 = std::max(std::min(a.x, b.x), clip_.x1);
  const int x2 = std::min(std::max(a.x, b.x), clip_.x2);
  const int y1 = std::max(std::min(a.y, b.y), clip_.y1);
  const int y2 = std::min(std::max(a.y, b.y), clip_.y2);
  if (x1 > x2) return;
  for (int y = y1; y <= y2; ++y) {
    std::fill_n(plane_.pixels.begin() + y * machine::kPlaneWidth + x1, x2 - x1 + 1, colour);
  }
}

void Graphics::DrawLine(Point a, Point b, int colour) {
  LinePixels(WorldToPixel(a), WorldToPixel(b), machine::PaletteIndex(colour));
  pen_ = b;
  ++plane_.generation;
}

void Graphics::DrawBox(Point a, Point b, int colour) {
  const Pixel p = WorldToPixel(a);
  const Pixel q = WorldToPixel(b);
  const uint8_t c = machine::PaletteIndex(colour);
  FillPixels({p.x, p.y}, {q.x, p.y}, c);
  FillPixels({p.x, q.y}, {q.x, q.y}, c);
  FillPixels({p.x, p.y}, {p.x, q.y}, c);
  FillPixels({q.x, p.y}, {q.x, q.y}, c);
  pen_ = b;
  ++plane_.generation;
}

void Graphics::FillBox(Point a, Point b, int colour) {
  FillPixels(WorldToPixel(a), WorldToPixel(b), machine::PaletteIndex(colour));
  pen_ = b;
  ++plane_.generation;
}

void Graphics::SetPoint(Point p, int colour) {
  const Pixel q = WorldToPixel(p);
  PlotClipped(q.x, q.y, machine::PaletteIndex(colour));
  pen_ = p;
  ++plane_.generation;
}

void Graphics::DrawCircle(Point centre, double radius, int colour) {
  pen_ = centre;
  ++plane_.generation;
  if (!(radius >= 0)) return;  // negative or NaN: nothing to draw
  const int64_t r =
      std::min<int64_t>(static_cast<int64_t>(std::nearbyint(std::min(radius, 1e18))), kMaxRadius);
  const Pixel c = WorldToPixel(centre);
  if (c.x + r < clip_.x1 || c.x - r > clip_.x2 || c.y + r < clip_.y1 || c.y - r > clip_.y2) return;
  const uint8_t ci = machine::PaletteIndex(colour);
  auto plot = [&](int64_t dx, int64_t dy) {
    const int64_t x = c.x + dx;
    const int64_t y = c.y + dy;
    if (x < clip_.x1 || x > clip_.x2 || y < clip_.y1 || y > clip_.y2) return;
    plane_.Set(static_cast<int>(x), static_cast<int>(y), ci);
  };
  // Midpoint circle, one octant at a time mirrored eight ways; it starts on (r, 0), so
  // the four extreme pixels are exactly r from the centre.
  int64_t x = r;
  int64_t y = 0;
  int64_t d = 1 - r;
  while (x >= y) {
    plot(x, y);
    plot(-x, y);
    plot(x, -y);
    plot(-x, -y);
    plot(y, x);
    plot(-y, x);
    plot(y, -x);
    plot(-y, -x);
    ++y;
    if (d < 0) {
      d += 2 * y + 1;
    } else {
      --x;
      d += 2 * (y - x) + 1;
    }
  }
}

void Graphics::PaintRegion(Point p, int fill, int border) {
  pen_ = p;
  ++plane_.generation;
  const Pixel seed = WorldToPixel(p);
  if (seed.x < clip_.x1 || seed.x > clip_.x2 || seed.y < clip_.y1 || seed.y > clip_.y2) return;
  const uint8_t fill_colour = machine::PaletteIndex(fill);
  const uint8_t border_colour = machine::PaletteIndex(border);

  if (paint_marks_.empty()) paint_marks_.assign(plane_.pixels.size(), 0);
  if (++paint_stamp_ == 0) {
    std::fill(paint_marks_.begin(), paint_marks_.end(), 0);
    paint_stamp_ = 1;
  }
  const uint16_t stamp = paint_stamp_;
  auto open = [&](int x, int y) {
    const size_t i = static_cast<size_t>(y) * machine::kPlaneWidth + x;
    return paint_marks_[i] != stamp && plane_.pixels[i] != border_colour;
  };

  // Scanline fill: each seed grows into its whole run on its row; the runs of open pixels
  // directly above and below that run become new seeds.
  std::vector<Pixel> seeds{seed};
  while (!seeds.empty()) {
    const Pixel s = seeds.back();
    seeds.pop_back();
    if (!open(s.x, s.y)) continue;
    int left = s.x;
    while (left > clip_.x1 && open(left - 1, s.y)) --left;
    int right = s.x;
    while (right < clip_.x2 && open(right + 1, s.y)) ++right;
    const size_t row = static_cast<size_t>(s.y) * machine::kPlaneWidth;
    for (int x = left; x <= right; ++x) {
      plane_.pixels[row + x] = fill_colour;
      paint_marks_[row + x] = stamp;
    }
    for (int y : {s.y - 1, s.y + 1}) {
      if (y < clip_.y1 || y > clip_.y2) continue;
      bool in_run = false;
      for (int x = left; x <= right; ++x) {
        const bool o = open(x, y);
        if (o && !in_run) seeds.push_back({x, y});
        in_run = o;
      }
    }
  }
}

void Graphics::RunDrawMacro(std::string_view macro) {
  size_t i = 0;
  // Reads the decimal number that follows a command, blanks ignored; false when there is
  // none. `value` saturates; `residue` is the exact value modulo 16 (for colours).
  auto read_number = [&](int64_t& value, int& residue) {
    while (i < macro.size() && IsMacroSpace(macro[i])) ++i;
    if (i >= macro.size() || !IsDigit(macro[i])) return false;
    value = 0;
    residue = 0;
    while (i < macro.size() && (IsDigit(macro[i]) || IsMacroSpace(macro[i]))) {
      if (IsDigit(macro[i])) {
        const int digit = macro[i] - '0';
        value = std::min(value * 10 + digit, kMaxCount);
        residue = (residue * 10 + digit) % 16;
      }
      ++i;
    }
    return true;
  };

  // The moves are whole pixels, counted from the pixel the pen lands on, so a glyph keeps
  // its shape wherever the pen stands between pixels.
  Pixel at = WorldToPixel(pen_);
  bool moved = false;
  bool move_only = false;
  while (i < macro.size()) {
    const char command = macro[i++];
    if (command == 'B' || command == 'b') {
      move_only = true;
      continue;
    }
    if (command == 'C' || command == 'c') {
      int64_t value = 0;
      int residue = 0;
      if (read_number(value, residue)) macro_colour_ = residue;
      continue;
    }
    const MacroMove* move = FindMove(command);
    if (move == nullptr) continue;  // blanks, and characters the language lacks, are skipped
    int64_t count = 1;
    int residue = 0;
    read_number(count, residue);
    const Pixel to{
        ToPixelCoordinate(static_cast<double>(at.x) + static_cast<double>(move->step_x * count)),
        ToPixelCoordinate(static_cast<double>(at.y) + static_cast<double>(move->step_y * count))};
    if (!move_only) LinePixels(at, to, machine::PaletteIndex(macro_colour_));
    at = to;
    moved = true;
    move_only = false;
  }
  if (moved) pen_ = PixelToWorld(at);
  ++plane_.generation;
}

void Graphics::ClearPlane() {
  plane_.Clear();
}

}  // namespace display
