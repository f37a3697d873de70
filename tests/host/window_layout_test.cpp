// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/sdl/window_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "machine/graphics_plane.h"

namespace host {
namespace {

using machine::PictureRect;

bool Overlap(const PictureRect& a, const PictureRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::string Describe(const PictureRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
         std::to_string(r.h);
}

// Where the picture and the strip go: the strip right under the picture and as wide, never
// over a pixel of it, both inside the output and centred together; the picture keeps its
// 16:10 shape (to the pixel its width is rounded down to) and is as large as the room the
// strip leaves: it takes the bars where they are tall enough, else the picture shrinks.
TEST(WindowLayoutTest, TheStripStandsUnderThePictureAndNeverOverIt) {
  struct Case {
    int width, height;
    PictureRect picture;  // the expected place, where the case names one
  };
  const Case cases[] = {
      // The first window on a 1366 x 768 laptop before the strip: bars left and right now.
      {1104, 690, {64, 0, 976, 610}},
      // A 1920 x 1080 projector in full screen: text of 30, a strip of 118.
      {1920, 1080, {190, 0, 1539, 962}},
      {1366, 768, {137, 0, 1091, 682}},
      // The picture's own size: it shrinks to leave the strip its 80 pixels.
      {640, 400, {64, 0, 512, 320}},
      // The smallest window: the picture at its own size, the strip under it.
      {640, 480, {0, 0, 640, 400}},
      // Bars of 112 above and below: the strip takes them, the picture keeps its size.
      {1280, 1024, {0, 56, 1280, 800}},
      {1920, 1200, {107, 0, 1705, 1066}},
      // Odd sizes.
      {641, 401, {}},
      {1001, 333, {}},
      {3000, 500, {}},
      {600, 2000, {}},
      {333, 777, {}},
      {100, 50, {}},  // no room for a picture under the strip
      {17, 11, {}},
      {1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const WindowLayout layout = LayOutWindow(c.width, c.height);
    const PictureRect& p = layout.picture;
    const PictureRect& s = layout.strip;
    if (c.picture.w > 0) {
      EXPECT_EQ(p, c.picture) << Describe(p);
    }
    EXPECT_GE(layout.text_height, kMinTextPixels);
    EXPECT_EQ(layout.text_height % 2, 0);
    EXPECT_EQ(layout.line_height, layout.text_height + layout.margin);
    // The strip holds its three lines where the output has the room.
    EXPECT_EQ(s.h, std::min(c.height, kStripRows * layout.line_height + layout.margin));
    EXPECT_GE(s.x, 0);
    EXPECT_GE(s.y, 0);
    EXPECT_LE(s.x + s.w, c.width);
    EXPECT_LE(s.y + s.h, c.height);
    if (p.w == 0) {
      EXPECT_EQ(p, PictureRect{});
      EXPECT_LT(c.height - s.h, 10) << "a picture would have fitted";
      continue;
    }
    EXPECT_FALSE(Overlap(p, s)) << Describe(p) << " and " << Describe(s);
    EXPECT_EQ(s.y, p.y + p.h);
    EXPECT_EQ(s.x, p.x);
    EXPECT_EQ(s.w, p.w);
    EXPECT_GE(p.x, 0);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.x + p.w, c.width);
    // 16:10: the width is the height's 1.6 rounded down, or the height the width's 0.625.
    EXPECT_LE(std::abs(p.w * 10 - p.h * 16), 16) << Describe(p);
    // As large as the room allows: it meets the output's sides or the strip's top and the
    // output's top, and both stand centred.
    const bool fills_across = p.w == c.width;
    const bool fills_down = p.h + s.h == c.height;
    EXPECT_TRUE(fills_across || fills_down) << Describe(p);
    EXPECT_LE(std::abs((c.width - p.w) - 2 * p.x), 1);
    EXPECT_LE(std::abs((c.height - p.h - s.h) - 2 * p.y), 1);
    // A click on any of the picture's pixels lands on it, on none of the strip's.
    EXPECT_TRUE(machine::PicturePixel(p, p.x + p.w - 1, p.y + p.h - 1).has_value());
    EXPECT_FALSE(machine::PicturePixel(p, s.x, s.y).has_value());
  }
}

// The window's first size holds the picture, in whole steps of its shape, with the strip
// under it and no bars, within 90 % of the usable screen; it never falls below the picture's
// own size. --scale=N gives N times the picture with the strip under it the same way.
TEST(WindowLayoutTest, TheFirstWindowHoldsThePictureAndTheStripWithoutBars) {
  struct Case {
    int usable_width, usable_height;
    int want_width, want_height;  // 0: only the rules
  };
  const Case cases[] = {
      {1366, 768, 976, 690},                        // a laptop: the picture 976 x 610, the strip 80
      {1920, 1080, 1376, 962}, {1920, 1040, 0, 0},  // a desktop with a panel
      {1280, 800, 0, 0},       {2560, 1440, 0, 0},   {3840, 2160, 0, 0},
      {1024, 600, 0, 0},       {800, 480, 640, 480},  // too small for 90 %: the picture's own size
      {320, 200, 640, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.usable_width) + " x " + std::to_string(c.usable_height));
    const auto [width, height] = FirstWindowSize(c.usable_width, c.usable_height);
    if (c.want_width > 0) {
      EXPECT_EQ(width, c.want_width);
      EXPECT_EQ(height, c.want_height);
    }
    const WindowLayout layout = LayOutWindow(width, height);
    EXPECT_EQ(layout.picture.x, 0);
    EXPECT_EQ(layout.picture.y, 0);
    EXPECT_EQ(layout.picture.w, width);
    EXPECT_EQ(layout.picture.w % 16, 0);
    EXPECT_EQ(layout.picture.w * 10, layout.picture.h * 16);
    EXPECT_GE(layout.picture.w, machine::kPlaneWidth);
    EXPECT_EQ(layout.strip.y + layout.strip.h, height);
    if (width > machine::kPlaneWidth) {
      EXPECT_LE(width, c.usable_width * 9 / 10);
      EXPECT_LE(height, c.usable_height * 9 / 10);
    }
  }
  for (int scale = 1; scale <= 4; ++scale) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    const auto [width, height] =
        WindowForPicture(scale * machine::kPlaneWidth, scale * machine::kPlaneHeight);
    const WindowLayout layout = LayOutWindow(width, height);
    EXPECT_EQ(layout.picture,
              (PictureRect{0, 0, scale * machine::kPlaneWidth, scale * machine::kPlaneHeight}));
    EXPECT_EQ(layout.strip.y + layout.strip.h, height);
  }
}

}  // namespace
}  // namespace host
