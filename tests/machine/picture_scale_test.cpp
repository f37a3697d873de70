// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/picture_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace machine {
namespace {

TEST(FitPictureTest, LargestRectangleOfTheShapeCentred) {
  struct Case {
    int width, height;
    PictureRect want;
  };
  const Case cases[] = {
      {640, 400, {0, 0, 640, 400}},
      {1280, 800, {0, 0, 1280, 800}},
      {1920, 1080, {96, 0, 1728, 1080}},  // bars of 96 left and right
      {1920, 1200, {0, 0, 1920, 1200}},
      {1366, 768, {69, 0, 1228, 768}},
      {800, 600, {0, 50, 800, 500}},  // bars above and below
      {1000, 400, {180, 0, 640, 400}},
      {3840, 2160, {192, 0, 3456, 2160}},
      {320, 200, {0, 0, 320, 200}},  // smaller than the picture
      {17, 5, {4, 0, 8, 5}},
      {1, 1, {}},  // too small for a single pixel of both sides
      {0, 0, {}},
  };
  for (const Case& c : cases) {
    const PictureRect got = FitPicture(c.width, c.height);
    EXPECT_EQ(got, c.want) << c.width << " x " << c.height << ": " << got.x << " " << got.y << " "
                           << got.w << " " << got.h;
  }
}

TEST(FitPictureTest, OutputPixelsMapToThePictureAndTheBarsToNothing) {
  const PictureRect r = FitPicture(1920, 1080);
  EXPECT_FALSE(PicturePixel(r, 95, 500));
  EXPECT_FALSE(PicturePixel(r, 1824, 500));
  EXPECT_EQ(PicturePixel(r, 96, 0), (std::pair{0, 0}));
  EXPECT_EQ(PicturePixel(r, 1823, 1079), (std::pair{639, 399}));
  EXPECT_EQ(PicturePixel(r, 96 + 27 * 10, 27 * 10), (std::pair{100, 100}));  // 1728 / 640 = 2.7
  EXPECT_FALSE(PicturePixel(FitPicture(800, 600), 400, 49));
}

// A frame whose every pixel differs from its neighbours, in three channels.
std::unique_ptr<RgbFrame> NoisyFrame(unsigned seed) {
  auto frame = std::make_unique<RgbFrame>();
  std::mt19937 random(seed);
  for (uint8_t& b : frame->bytes) b = static_cast<uint8_t>(random());
  return frame;
}

class ScaledPicture {
 public:
  ScaledPicture(int width, int height, const PixelLayout& layout = {})
      : scaler(width, height, layout), pixels(static_cast<size_t>(width) * height) {}
  void ScaleAll(const RgbFrame& frame) {
    ScaleArea(frame, {{0, scaler.width()}, {0, scaler.height()}});
  }
  void ScaleArea(const RgbFrame& frame, const Area& area) {
    const size_t at = static_cast<size_t>(area.y.first) * scaler.width() + area.x.first;
    scaler.Scale(frame, area, reinterpret_cast<uint8_t*>(&pixels[at]), scaler.width() * 4);
  }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * scaler.width() + x]; }

  PictureScaler scaler;
  std::vector<uint32_t> pixels;
};

uint32_t Packed(const Rgb& c) {
  return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}

TEST(PictureScalerTest, WholeFactorIsPlainNearestNeighbour) {
  const auto frame = NoisyFrame(1);
  for (const int factor : {1, 2, 3}) {
    ScaledPicture picture(kPlaneWidth * factor, kPlaneHeight * factor);
    picture.ScaleAll(*frame);
    int wrong = 0;
    for (int y = 0; y < kPlaneHeight * factor; ++y) {
      for (int x = 0; x < kPlaneWidth * factor; ++x) {
        wrong += picture.At(x, y) != Packed(frame->At(x / factor, y / factor));
      }
    }
    EXPECT_EQ(wrong, 0) << "factor " << factor;
  }
}

// 1728 x 1080, 2.7 times: each frame pixel covers 2.7 output pixels a side; those away
// from its edges show it exactly, and those across an edge blend it with its neighbour
// only.
TEST(PictureScalerTest, BetweenWholeFactorsOnlyTheEdgesOfPixelsAreBlended) {
  const auto frame = NoisyFrame(2);
  ScaledPicture picture(1728, 1080);
  picture.ScaleAll(*frame);
  int exact = 0, blended = 0, wrong = 0;
  for (int y = 0; y < 1080; ++y) {
    for (int x = 0; x < 1728; ++x) {
      // Output pixel centres in frame pixels.
      const double fx = (x + 0.5) * kPlaneWidth / 1728, fy = (y + 0.5) * kPlaneHeight / 1080;
      const int sx = static_cast<int>(fx), sy = static_cast<int>(fy);
      const uint32_t got = picture.At(x, y);
      // Well inside its frame pixel: both samples of the smooth step fall in it.
      const bool inside = fx - sx > 0.3 && fx - sx < 0.7 && fy - sy > 0.3 && fy - sy < 0.7;
      if (inside) {
        wrong += got != Packed(frame->At(sx, sy));
        ++exact;
        continue;
      }
      // Each channel lies between the lowest and highest of the 3 x 3 frame pixels around.
      for (int shift : {0, 8, 16}) {
        int lo = 255, hi = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int px = std::clamp(sx + dx, 0, kPlaneWidth - 1);
            const int py = std::clamp(sy + dy, 0, kPlaneHeight - 1);
            const int v = static_cast<int>(Packed(frame->At(px, py)) >> shift & 0xFF);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
          }
        }
        const int v = static_cast<int>(got >> shift & 0xFF);
        wrong += v < lo || v > hi;
      }
      ++blended;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(exact, 1728 * 1080 / 10);
  EXPECT_GT(blended, 0);
  // The picture's corners are the frame's.
  EXPECT_EQ(picture.At(0, 0), Packed(frame->At(0, 0)));
  EXPECT_EQ(picture.At(1727, 1079), Packed(frame->At(639, 399)));
}

// Against the rule worked out in floating point: each output pixel is the mix of the frame
// pixels under it, each weighing the share of the output pixel it covers, across and down.
// The scaler keeps weights in 1/256 and drops the fraction after each of its two blends, so
// a channel may be one or two below the exact mix, never more, never above it by more than
// one; shown smaller than the frame, it is the exact mix rounded.
TEST(PictureScalerTest, EveryPixelIsTheMixOfTheFramePixelsUnderItByArea) {
  const auto frame = NoisyFrame(5);
  // The frame pixels that output pixel d of `output` covers on an axis of `input`, with
  // their shares.
  auto cover = [](int d, int input, int output) {
    std::vector<std::pair<int, double>> shares;
    const double left = static_cast<double>(d) * input / output;
    const double right = static_cast<double>(d + 1) * input / output;
    for (int p = static_cast<int>(std::floor(left)); p < right && p < input; ++p) {
      const double on = std::min<double>(right, p + 1) - std::max<double>(left, p);
      if (on > 0) shares.emplace_back(p, on / (right - left));
    }
    return shares;
  };
  struct Size {
    int width, height;
  };
  // Also shown smaller than the frame (a small window), where the mix is worked out exactly.
  for (const Size size : {Size{1728, 1080}, Size{1164, 728}, Size{1285, 803}, Size{1000, 625},
                          Size{560, 350}, Size{333, 208}, Size{700, 380}}) {
    ScaledPicture picture(size.width, size.height);
    picture.ScaleAll(*frame);
    const bool smaller = size.width < kPlaneWidth || size.height < kPlaneHeight;
    int exact = 0, below = 0, wrong = 0;
    for (int y = 0; y < size.height; ++y) {
      const auto down = cover(y, kPlaneHeight, size.height);
      for (int x = 0; x < size.width; ++x) {
        const auto across = cover(x, kPlaneWidth, size.width);
        for (int shift : {0, 8, 16}) {
          double want = 0;
          for (const auto& [py, wy] : down) {
            for (const auto& [px, wx] : across) {
              want += wx * wy * static_cast<double>(Packed(frame->At(px, py)) >> shift & 0xFF);
            }
          }
          const double diff = static_cast<int>(picture.At(x, y) >> shift & 0xFF) - want;
          exact += std::abs(diff) < 1e-9;
          below += diff < 0;
          wrong += smaller ? std::abs(diff) > 0.5 + 1e-9 : diff < -2.5 || diff > 1;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << size.width << " x " << size.height;
    if (smaller) continue;  // there nearly every pixel is a mix
    EXPECT_GT(exact, size.width * size.height / 2) << size.width << " x " << size.height;
    EXPECT_GT(below, 0) << size.width << " x " << size.height;
  }
}

// Scaling only the picture pixels that some changed frame pixels reach gives what a scaling
// of the whole frame gives, and no other picture pixel needed scaling anew.
TEST(PictureScalerTest, ChangedPixelsScaleToThoseOfAWholeScaling) {
  struct Size {
    int width, height;
  };
  for (const Size size :
       {Size{1728, 1080}, Size{1228, 768}, Size{1280, 800}, Size{800, 500}, Size{320, 200}}) {
    const auto before = NoisyFrame(3);
    auto after = std::make_unique<RgbFrame>(*before);
    // Rectangles at the corners and edges, a text row's worth and a band of the gauge.
    const Area changes[] = {{{0, 1}, {0, 1}},
                            {{480, 496}, {48, 64}},
                            {{18, 24}, {136, 154}},
                            {{600, 640}, {399, 400}},
                            {{0, 640}, {200, 201}}};
    std::mt19937 random(4);
    for (const Area& c : changes) {
      for (int y = c.y.first; y < c.y.end; ++y) {
        for (int x = c.x.first; x < c.x.end; ++x) {
          for (int k = 0; k < 3; ++k)
            after->bytes[(y * kPlaneWidth + x) * 3 + k] = static_cast<uint8_t>(random());
        }
      }
    }
    ScaledPicture partial(size.width, size.height);
    partial.ScaleAll(*before);
    const std::vector<uint32_t> untouched = partial.pixels;
    std::vector<bool> rewritten(partial.pixels.size(), false);
    for (const Area& c : changes) {
      const Area area = partial.scaler.AreaOf(c);
      ASSERT_FALSE(area.empty());
      partial.ScaleArea(*after, area);
      for (int y = area.y.first; y < area.y.end; ++y) {
        for (int x = area.x.first; x < area.x.end; ++x)
          rewritten[static_cast<size_t>(y) * size.width + x] = true;
      }
    }
    ScaledPicture whole(size.width, size.height);
    whole.ScaleAll(*after);
    int wrong = 0, needed_elsewhere = 0;
    for (size_t i = 0; i < whole.pixels.size(); ++i) {
      wrong += partial.pixels[i] != whole.pixels[i];
      if (!rewritten[i]) needed_elsewhere += untouched[i] != whole.pixels[i];
    }
    EXPECT_EQ(wrong, 0) << size.width << " x " << size.height;
    EXPECT_EQ(needed_elsewhere, 0) << size.width << " x " << size.height;
  }
}

TEST(PictureScalerTest, PixelsComeInTheOutputsLayout) {
  auto frame = std::make_unique<RgbFrame>();
  frame->bytes[0] = 0x11;
  frame->bytes[1] = 0x22;
  frame->bytes[2] = 0x33;
  // ABGR8888 with an opaque alpha, as some displays want it.
  ScaledPicture picture(
      kPlaneWidth, kPlaneHeight,
      {.red_shift = 0, .green_shift = 8, .blue_shift = 16, .fixed_bits = 0xFF000000});
  picture.ScaleAll(*frame);
  EXPECT_EQ(picture.At(0, 0), 0xFF332211u);
  EXPECT_EQ(picture.At(1, 0), 0xFF000000u);
}

}  // namespace
}  // namespace machine
