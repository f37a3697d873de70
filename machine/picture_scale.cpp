// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/picture_scale.h"

#include <algorithm>
#include <cstring>

namespace machine {

namespace {

constexpr int kShapeWide = 16;  // the picture's 16:10 shape
constexpr int kShapeHigh = 10;

// a and b blended byte by byte, b weighing `weight` / 256 (a itself for 0). Two bytes at a
// time in 16-bit lanes: 255 * 256 still fits one.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  const uint32_t even = (((a & 0x00FF00FF) * keep + (b & 0x00FF00FF) * weight) >> 8) & 0x00FF00FF;
  const uint32_t odd =
      (((a >> 8) & 0x00FF00FF) * keep + ((b >> 8) & 0x00FF00FF) * weight) & 0xFF00FF00;
  return even | odd;
}

// Four pixels as eight 16-bit lanes, two bytes of a pixel in each: the same blend for four
// pixels at once with the processor's vector multiply.
using Lanes = uint16_t __attribute__((vector_size(16)));
using Pixels = uint32_t __attribute__((vector_size(16)));
using PixelPairs = uint64_t __attribute__((vector_size(16)));
constexpr int kLanePixels = 4;

Lanes BlendLanes(Lanes a, Lanes b, Lanes weight) {
  const Lanes keep = 256 - weight;
  const Lanes even = ((a & 0x00FF) * keep + (b & 0x00FF) * weight) >> 8;
  const Lanes odd = ((a >> 8) * keep + (b >> 8) * weight) & 0xFF00;
  return even | odd;
}

// The pixels at `first` and after it, as one 64-bit word.
uint64_t PairAt(const uint32_t* pixels, int first) {
  uint64_t pair;
  std::memcpy(&pair, pixels + first, sizeof pair);
  return pair;
}

Lanes LoadLanes(const void* pixels) {
  Lanes lanes;
  std::memcpy(&lanes, pixels, sizeof lanes);
  return lanes;
}

// The `count` pixels of `a` and `b` blended into `out`, b weighing `weight` / 256 (1..255).
void BlendLine(const uint32_t* a, const uint32_t* b, uint32_t weight, int count, uint32_t* out) {
  const Lanes weights = Lanes{} + static_cast<uint16_t>(weight);
  int x = 0;
  for (; x + kLanePixels <= count; x += kLanePixels) {
    const Lanes blended = BlendLanes(LoadLanes(a + x), LoadLanes(b + x), weights);
    std::memcpy(out + x, &blended, sizeof blended);
  }
  for (; x < count; ++x) out[x] = Blend(a[x], b[x], weight);
}

// The first and the last byte where a and b, `n` bytes each, differ; pre: they do. Eight
// bytes at a time, as a change of a few cells leaves most of a line alone.
int FirstDifference(const uint8_t* a, const uint8_t* b, int n) {
  int i = 0;
  for (uint64_t x, y; i + 8 <= n; i += 8) {
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) break;
  }
  while (a[i] == b[i]) ++i;
  return i;
}

int LastDifference(const uint8_t* a, const uint8_t* b, int n) {
  int i = n;
  for (uint64_t x, y; i >= 8; i -= 8) {
    std::memcpy(&x, a + i - 8, 8);
    std::memcpy(&y, b + i - 8, 8);
    if (x != y) break;
  }
  do {
    --i;
  } while (a[i] == b[i]);
  return i;
}

}  // namespace

void TakeChanges(const RgbFrame& frame, const std::bitset<kPlaneHeight>& changed, RgbFrame& shown,
                 std::vector<Area>& changes) {
  constexpr int kRowBytes = kPlaneWidth * 3;
  changes.clear();
  for (int y = 0; y < kPlaneHeight; ++y) {
    if (!changed[y]) continue;
    const uint8_t* now = &frame.bytes[y * kRowBytes];
    uint8_t* was = &shown.bytes[y * kRowBytes];
    if (std::memcmp(now, was, kRowBytes) == 0) continue;
    const int first = FirstDifference(now, was, kRowBytes);
    const int last = LastDifference(now, was, kRowBytes);
    std::memcpy(was, now, kRowBytes);
    const Span columns{first / 3, last / 3 + 1};
    if (!changes.empty() && changes.back().y.end == y) {
      Area& run = changes.back();
      run.y.end = y + 1;
      run.x = {std::min(run.x.first, columns.first), std::max(run.x.end, columns.end)};
    } else {
      changes.push_back({columns, {y, y + 1}});
    }
  }
}

PictureRect FitPicture(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  PictureRect r;
  if (static_cast<int64_t>(width) * kShapeHigh >= static_cast<int64_t>(height) * kShapeWide) {
    r.h = height;  // wider than 16:10: bars left and right
    r.w = static_cast<int>(static_cast<int64_t>(height) * kShapeWide / kShapeHigh);
  } else {
    r.w = width;  // taller: bars above and below
    r.h = static_cast<int>(static_cast<int64_t>(width) * kShapeHigh / kShapeWide);
  }
  if (r.w == 0 || r.h == 0) return {};
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

std::pair<int, int> FitShape(int width, int height) {
  const int steps = std::max(0, std::min(width / kShapeWide, height / kShapeHigh));
  return {steps * kShapeWide, steps * kShapeHigh};
}

std::optional<std::pair<int, int>> PicturePixel(const PictureRect& picture, int x, int y) {
  if (x < picture.x || y < picture.y || x >= picture.x + picture.w || y >= picture.y + picture.h) {
    return std::nullopt;
  }
  return std::pair{
      static_cast<int>(static_cast<int64_t>(x - picture.x) * kPlaneWidth / picture.w),
      static_cast<int>(static_cast<int64_t>(y - picture.y) * kPlaneHeight / picture.h)};
}

std::vector<PictureScaler::Tap> PictureScaler::Taps(int input, int output) {
  // Output pixel d covers the input from d * input / output to (d + 1) * input / output,
  // counted here in 1/output of an input pixel: from d * input to (d + 1) * input. Enlarged
  // (output >= input) it is at most one input pixel wide, so it meets one input pixel or
  // two: the second weighs the share of the output pixel that lies on it. At a whole factor
  // no output pixel meets two.
  const int64_t in = input, out = output;
  std::vector<Tap> taps(output);
  for (int d = 0; d < output; ++d) {
    const int64_t left = d * in, right = (d + 1) * in;
    const int64_t first = std::min(left / out, in - 1);
    const int64_t boundary = (first + 1) * out;  // where the next input pixel starts
    Tap& tap = taps[d];
    tap = {static_cast<int>(first), static_cast<int>(first), 0};
    if (right <= boundary || first + 1 >= in) continue;
    const int64_t on_second = std::min(right - boundary, out);
    const auto weight =
        static_cast<uint32_t>((on_second * 256 + (right - left) / 2) / (right - left));
    if (weight == 0) continue;
    tap.second = tap.first + 1;
    if (weight >= 256) {
      tap.first = tap.second;
      continue;
    }
    tap.weight = weight;
  }
  return taps;
}

std::vector<PictureScaler::Tap> PictureScaler::Covers(int input, int output) {
  // As in Taps: output pixel d covers the input from d * input to (d + 1) * input, in
  // 1/output of an input pixel.
  const int64_t in = input, out = output;
  std::vector<Tap> covers(output);
  for (int d = 0; d < output; ++d) {
    const int64_t last = std::min(((d + 1) * in - 1) / out, in - 1);
    covers[d] = {static_cast<int>(d * in / out), static_cast<int>(last), 0};
  }
  return covers;
}

PictureScaler::PictureScaler(int width, int height, const PixelLayout& layout)
    : width_(width),
      height_(height),
      layout_(layout),
      smaller_(width < kPlaneWidth || height < kPlaneHeight) {
  across_ = smaller_ ? Covers(kPlaneWidth, width) : Taps(kPlaneWidth, width);
  down_ = smaller_ ? Covers(kPlaneHeight, height) : Taps(kPlaneHeight, height);
  lines_[0].resize(width);
  lines_[1].resize(width);
  across_weights_.reserve(static_cast<size_t>(width) * 2);
  for (const Tap& tap : across_)
    across_weights_.insert(across_weights_.end(), 2, static_cast<uint16_t>(tap.weight));
}

Span PictureScaler::OutputOf(const std::vector<Tap>& taps, Span input) {
  // Both input pixels of a tap only grow along the axis, so the output pixels that use one
  // in `input` are a span: from the first whose second pixel reaches it to the last whose
  // first pixel lies before its end.
  const auto from = std::partition_point(taps.begin(), taps.end(),
                                         [&](const Tap& t) { return t.second < input.first; });
  const auto to =
      std::partition_point(from, taps.end(), [&](const Tap& t) { return t.first < input.end; });
  if (input.empty() || from == to) return {};
  return {static_cast<int>(from - taps.begin()), static_cast<int>(to - taps.begin())};
}

Area PictureScaler::AreaOf(const Area& frame_area) const {
  Area area{OutputOf(across_, frame_area.x), OutputOf(down_, frame_area.y)};
  return area.empty() ? Area{} : area;
}

void PictureScaler::ScaleAcross(const RgbFrame& frame, int y, Span columns, uint32_t* line) const {
  // The frame pixels these columns use, in the output's layout.
  const int from = across_[columns.first].first;
  const int to = across_[columns.end - 1].second + 1;
  uint32_t packed[kPlaneWidth + 1];
  const uint8_t* rgb = &frame.bytes[(static_cast<size_t>(y) * kPlaneWidth + from) * 3];
  for (int x = from; x < to; ++x, rgb += 3) {
    packed[x] = uint32_t{rgb[0]} << layout_.red_shift | uint32_t{rgb[1]} << layout_.green_shift |
                uint32_t{rgb[2]} << layout_.blue_shift | layout_.fixed_bits;
  }
  // A tap blends its first frame pixel with the next one (weight 0 where it shows one frame
  // pixel alone), so one 8-byte load fetches both; four taps make one vector of first
  // pixels and one of second pixels. One more pixel after the last keeps those loads inside
  // what was converted; it only ever meets a weight of 0.
  packed[to] = packed[to - 1];
  const Tap* tap = &across_[columns.first];
  const uint16_t* weights = &across_weights_[static_cast<size_t>(columns.first) * 2];
  const int count = columns.end - columns.first;
  int i = 0;
  for (; i + kLanePixels <= count; i += kLanePixels, tap += kLanePixels) {
    const Pixels low =
        (Pixels)(PixelPairs){PairAt(packed, tap[0].first), PairAt(packed, tap[1].first)};
    const Pixels high =
        (Pixels)(PixelPairs){PairAt(packed, tap[2].first), PairAt(packed, tap[3].first)};
    const Pixels first = __builtin_shufflevector(low, high, 0, 2, 4, 6);
    const Pixels second = __builtin_shufflevector(low, high, 1, 3, 5, 7);
    const Lanes blended = BlendLanes((Lanes)first, (Lanes)second, LoadLanes(weights + i * 2));
    std::memcpy(line + i, &blended, sizeof blended);
  }
  for (; i < count; ++i, ++tap) {
    line[i] = Blend(packed[tap->first], packed[tap->first + 1], tap->weight);
  }
}

void PictureScaler::ScaleExactly(const RgbFrame& frame, const Area& area, uint8_t* out,
                                 int pitch) const {
  // In 1/width of a frame pixel across and 1/height down, an output pixel covers
  // kPlaneWidth x kPlaneHeight of them: each frame pixel under it weighs what it covers.
  const int64_t whole = int64_t{kPlaneWidth} * kPlaneHeight;
  auto on = [](int64_t d, int64_t p, int64_t in, int64_t out) {
    return std::min((d + 1) * in, (p + 1) * out) - std::max(d * in, p * out);
  };
  for (int y = area.y.first; y < area.y.end; ++y, out += pitch) {
    uint32_t* line = reinterpret_cast<uint32_t*>(out);
    for (int x = area.x.first; x < area.x.end; ++x) {
      int64_t sum[3] = {};
      for (int py = down_[y].first; py <= down_[y].second; ++py) {
        const int64_t wy = on(y, py, kPlaneHeight, height_);
        for (int px = across_[x].first; px <= across_[x].second; ++px) {
          const int64_t w = wy * on(x, px, kPlaneWidth, width_);
          const uint8_t* rgb = &frame.bytes[(static_cast<size_t>(py) * kPlaneWidth + px) * 3];
          for (int k = 0; k < 3; ++k) sum[k] += w * rgb[k];
        }
      }
      auto channel = [&](int k) { return static_cast<uint32_t>((sum[k] + whole / 2) / whole); };
      line[x - area.x.first] = channel(0) << layout_.red_shift | channel(1) << layout_.green_shift |
                               channel(2) << layout_.blue_shift | layout_.fixed_bits;
    }
  }
}

void PictureScaler::Scale(const RgbFrame& frame, const Area& area, uint8_t* out, int pitch) {
  if (area.empty()) return;
  if (smaller_) {
    ScaleExactly(frame, area, out, pitch);
    return;
  }
  // The last two frame rows scaled across are kept, as the next picture row mostly uses
  // the same ones; a miss overwrites the one used less recently.
  line_row_[0] = line_row_[1] = -1;
  int recent = 0;
  auto across = [&](int y) -> const uint32_t* {
    if (line_row_[recent] != y) {
      recent = 1 - recent;
      if (line_row_[recent] != y) {
        ScaleAcross(frame, y, area.x, lines_[recent].data());
        line_row_[recent] = y;
      }
    }
    return lines_[recent].data();
  };
  const int count = area.x.end - area.x.first;
  for (int y = area.y.first; y < area.y.end; ++y, out += pitch) {
    const Tap& tap = down_[y];
    const uint32_t* a = across(tap.first);
    if (tap.weight == 0) {
      std::memcpy(out, a, static_cast<size_t>(count) * 4);
      continue;
    }
    BlendLine(a, across(tap.second), tap.weight, count, reinterpret_cast<uint32_t*>(out));
  }
}

}  // namespace machine
