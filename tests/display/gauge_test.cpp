// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/gauge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/state.h"
#include "display/graphics.h"
#include "machine/compositor.h"
#include "machine/graphics_plane.h"
#include "machine/text_plane.h"
#include "records/png.h"
#include "tests/support/golden.h"

namespace display {
namespace {

constexpr int kBack = 6, kMemori = 7, kGlass = 15, kEki = 12, kMozi = 15;

class GaugeTest : public ::testing::Test {
 protected:
  GaugeTest() {
    s.ScaleMax = 100;
    s.ScaleMin = -10;
    s.AutoScale = -1;
    s.OndokeiBack = kBack;
    s.OndokeiMemori = kMemori;
    s.OndokeiWaku = 15;
    s.OndokeiGlass = kGlass;
    s.OndokeiGlassWaku = 0;
    s.OndokeiEki = kEki;
    s.OndokeiMozi = kMozi;
  }

  void Draw(float min, float max) {
    s.ScaleMin = min;
    s.ScaleMax = max;
    DrawGauge(s, g);
  }
  int Row(float t) const { return static_cast<int>(std::nearbyint(TempToY(s, t))); }
  uint8_t At(int x, int y) const { return plane->At(x, y); }

  // The top row of the liquid: the column is liquid from there down to y 365 and glass
  // above it, across the whole bore. -1 when the bore shows anything else.
  int LiquidTop() const {
    int top = 366;
    while (top > 8 && At(40, top - 1) == kEki) --top;
    for (int x = 36; x <= 44; ++x) {
      for (int y = 8; y <= 365; ++y) {
        if (At(x, y) != (y < top ? kGlass : kEki)) return -1;
      }
    }
    return top;
  }

  // True when the numeral `value` drawn from the pen (52, y) is on the plane in kMozi.
  bool NumeralAt(float y, int16_t value) const {
    auto scratch = std::make_unique<machine::GraphicsPlane>();
    Graphics sg{*scratch};
    sg.SetViewport(0, 0, 100, 399);
    sg.SetWorldWindow(0, 0, 100, 399);
    sg.SetPoint({52, y}, 0);
    DrawNumber(sg, value, 1);
    int painted = 0;
    for (int py = 0; py < machine::kPlaneHeight; ++py) {
      for (int px = 0; px <= 100; ++px) {
        if (scratch->At(px, py) == 0) continue;
        ++painted;
        if (At(px, py) != kMozi) return false;
      }
    }
    return painted > 0;
  }
  // True when some numeral pixel lies right of the ticks on the rows around y.
  bool AnyNumeralNear(int y) const {
    for (int py = y - 1; py <= y + 1; ++py) {
      for (int px = 53; px <= 98; ++px) {
        if (At(px, py) == kMozi) return true;
      }
    }
    return false;
  }

  std::unique_ptr<machine::GraphicsPlane> plane = std::make_unique<machine::GraphicsPlane>();
  Graphics g{*plane};
  core::State s;
};

TEST_F(GaugeTest, TickAndNumeralPassesFollowTheSpan) {
  struct Case {
    float min, max;
    int t;
    int left, right;  // tick ends; 0 when no tick
    bool numeral;
  };
  const Case cases[] = {
      {-10, 100, 0, 28, 52, true},
      {-10, 100, 5, 30, 50, false},
      {-10, 100, 3, 0, 0, false},
      {0, 60, 5, 30, 50, false},
      {0, 60, 3, 0, 0, false},
      {0, 50, 5, 30, 50, true},
      {0, 50, 3, 0, 0, false},
      {0, 20, 1, 32, 48, false},
      {0, 20, 5, 30, 50, true},
      {0, 19, 1, 32, 48, true},
      {0, 19, 19, 32, 48, true},
      // Counted from the bottom rounded to even (2.5 -> 2, 12.5 -> 12), not from multiples
      // of ten: 2 and 12 get long ticks, 10 only a one-degree tick. The later passes place
      // their numerals with a background point at x 52, which takes the long tick's end.
      {2.5f, 12.5f, 2, 28, 51, true},
      {2.5f, 12.5f, 12, 28, 51, true},
      {2.5f, 12.5f, 10, 32, 48, true},
      {2.5f, 12.5f, 7, 30, 50, true},
      // The top is ScaleMax itself rounded, 89.5 -> 90, whatever ScaleMin + span gives.
      {-39.9f, 89.5f, 90, 28, 52, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " t " << c.t);
    Draw(c.min, c.max);
    const int y = Row(static_cast<float>(c.t));
    if (c.left != 0) {
      EXPECT_NE(At(c.left - 1, y), kMemori);
      EXPECT_EQ(At(c.left, y), kMemori);
      EXPECT_EQ(At(c.right, y), kMemori);
      EXPECT_NE(At(c.right + 1, y), kMemori);
    } else {
      for (int x : {28, 30, 32, 48, 50, 52}) EXPECT_EQ(At(x, y), kBack) << "x " << x;
    }
    if (c.numeral) {
      EXPECT_TRUE(NumeralAt(TempToY(s, static_cast<float>(c.t)), static_cast<int16_t>(c.t)));
    } else {
      EXPECT_FALSE(AnyNumeralNear(y));
    }
  }
}

TEST_F(GaugeTest, DrawingEmptiesTheLiquidAndKeepsTheBulbFull) {
  s.LevelY = 123;
  s.LevelTemp = 45;
  Draw(-10, 100);
  EXPECT_EQ(s.LevelY, 0);
  EXPECT_EQ(s.LevelTemp, 0);
  EXPECT_FLOAT_EQ(s.ScaleHeight, 330);
  EXPECT_FLOAT_EQ(s.PixelsPerDegree, 3);
  EXPECT_EQ(LiquidTop(), 350);
  EXPECT_EQ(At(40, 370), kEki);  // bulb centre
  EXPECT_EQ(At(40, 378), 0);     // bulb outline
  EXPECT_EQ(At(0, 0), 15);       // frame
  EXPECT_EQ(At(1, 1), kBack);
}

TEST_F(GaugeTest, AScaleWithoutSpanIsDrawnTenDegreesHigh) {
  for (float max : {20.0f, 15.0f}) {
    SCOPED_TRACE(max);
    Draw(20, max);
    EXPECT_FLOAT_EQ(s.PixelsPerDegree, 33);
    EXPECT_FLOAT_EQ(s.ScaleMax, max);
    EXPECT_EQ(At(28, 20), kMemori);  // 30 degrees on top
    EXPECT_TRUE(NumeralAt(20, 30));
    EXPECT_TRUE(NumeralAt(TempToY(s, 21), 21));
    s.AutoScale = 0;
    SetLevel(s, g, 40);
    EXPECT_EQ(s.LevelY, 20);
    EXPECT_FLOAT_EQ(s.LevelTemp, 30);
  }
}

TEST_F(GaugeTest, AOneDegreeScaleShowsItsTwoEnds) {
  for (const float min : {0.0f, 21.0f}) {
    SCOPED_TRACE(min);
    s.AutoScale = 0;
    Draw(min, min + 1);
    EXPECT_FLOAT_EQ(s.PixelsPerDegree, 330);
    EXPECT_EQ(At(28, 350), kMemori);  // the bottom on the 10-degree pass
    EXPECT_EQ(At(32, 20), kMemori);   // the top only on the one-degree pass
    EXPECT_NE(At(31, 20), kMemori);
    EXPECT_TRUE(NumeralAt(350, static_cast<int16_t>(min)));
    EXPECT_TRUE(NumeralAt(20, static_cast<int16_t>(min + 1)));
    for (int y = 31; y <= 342; ++y) {
      EXPECT_NE(At(32, y), kMemori) << "tick at " << y;
      EXPECT_FALSE(AnyNumeralNear(y)) << "numeral at " << y;
    }
    SetLevel(s, g, min + 5);  // above the top: the column stands at the top
    EXPECT_EQ(s.LevelY, 20);
    EXPECT_FLOAT_EQ(s.LevelTemp, min + 1);
    EXPECT_EQ(LiquidTop(), 20);
    SetLevel(s, g, min - 3);
    EXPECT_EQ(LiquidTop(), 351);
    EXPECT_FLOAT_EQ(s.ScaleMax, min + 1);
    EXPECT_FLOAT_EQ(s.ScaleMin, min);
  }
}

TEST_F(GaugeTest, FirstReadingFillsTheColumnDownToTheBulb) {
  for (float t : {23.0f, 0.0f, -5.0f}) {
    SCOPED_TRACE(t);
    Draw(-10, 100);
    SetLevel(s, g, t);
    EXPECT_EQ(s.LevelY, Row(t));
    EXPECT_FLOAT_EQ(s.LevelTemp, t);
    EXPECT_EQ(LiquidTop(), Row(t));
  }
}

TEST_F(GaugeTest, LevelPaintsOnlyTheBandItMoves) {
  Draw(-10, 100);
  SetLevel(s, g, 50);
  EXPECT_EQ(LiquidTop(), Row(50));
  SetLevel(s, g, 20);  // falling: the band down to the new level turns to glass
  EXPECT_EQ(LiquidTop(), Row(20) + 1);
  SetLevel(s, g, 35);
  EXPECT_EQ(LiquidTop(), Row(35));

  const auto before = plane->pixels;
  const auto level_y = s.LevelY;
  SetLevel(s, g, 35);  // an equal reading paints nothing
  EXPECT_TRUE(plane->pixels == before);
  EXPECT_EQ(s.LevelY, level_y);
}

TEST_F(GaugeTest, FallingBelowMinusThirtyKeepsTheColumn) {
  s.AutoScale = 0;
  Draw(-40, 60);
  SetLevel(s, g, -32);
  EXPECT_EQ(LiquidTop(), Row(-32));
  SetLevel(s, g, -35);
  EXPECT_EQ(LiquidTop(), Row(-35) + 1);
  SetLevel(s, g, -33);
  EXPECT_EQ(LiquidTop(), Row(-33));
}

TEST_F(GaugeTest, AutomaticScalingWidensAndRedraws) {
  struct Case {
    float t, min, max;
  };
  const Case cases[] = {{-12, -20, 100}, {-15.5f, -30, 100}, {101, -10, 110}, {110, -10, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    Draw(-10, 100);
    SetLevel(s, g, 40);
    SetLevel(s, g, c.t);
    EXPECT_FLOAT_EQ(s.ScaleMin, c.min);
    EXPECT_FLOAT_EQ(s.ScaleMax, c.max);
    EXPECT_FLOAT_EQ(s.PixelsPerDegree, 330 / (c.max - c.min));
    EXPECT_TRUE(NumeralAt(350, static_cast<int16_t>(c.min)));  // the redrawn scale
    EXPECT_EQ(s.LevelY, Row(c.t));
    EXPECT_EQ(LiquidTop(), Row(c.t));  // a whole new column, also below 0 degrees
  }
}

TEST_F(GaugeTest, ManualScalingHoldsTheReadingOnTheScale) {
  s.AutoScale = 0;
  Draw(-10, 100);
  SetLevel(s, g, 130);
  EXPECT_EQ(s.LevelY, 20);
  EXPECT_FLOAT_EQ(s.LevelTemp, 100);
  EXPECT_EQ(LiquidTop(), 20);
  SetLevel(s, g, -50);
  EXPECT_EQ(s.LevelY, 350);
  EXPECT_FLOAT_EQ(s.LevelTemp, -10);
  EXPECT_EQ(LiquidTop(), 351);
  EXPECT_FLOAT_EQ(s.ScaleMax, 100);
  EXPECT_FLOAT_EQ(s.ScaleMin, -10);

  Draw(-39.9f, 89.5f);
  SetLevel(s, g, 130);
  EXPECT_EQ(s.LevelTemp, 89.5f);  // the top itself, not ScaleMin + span
  EXPECT_EQ(s.LevelY, 20);
}

TEST(AutoScaleFromDataTest, ChoosesTheScaleFromTheRecordedSamplesOrTheLiveReading) {
  struct Case {
    std::vector<float> samples;  // hundredths of a degree
    float max, min;
  };
  const Case cases[] = {
      {{}, 30, 20},  // the live reading, 23 degrees
      {{1850, 2730, 2100}, 30, 10},
      {{-250, 500}, 10, -10},
      {{2000}, 30, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples.size());
    auto s = std::make_unique<core::State>();
    s->PortReply = 77;
    s->ActiveTable[77] = 23;
    for (size_t i = 0; i < c.samples.size(); ++i) s->TempSeries[i] = c.samples[i];
    s->TempSeries[c.samples.size()] = 9000;  // a slot past the recorded samples
    s->SampleCount = static_cast<float>(c.samples.size());
    AutoScaleFromData(*s);
    EXPECT_FLOAT_EQ(s->ScaleMax, c.max);
    EXPECT_FLOAT_EQ(s->ScaleMin, c.min);
  }
}

// The gauge's columns, x 0..100, as they appear on the screen.
records::RgbImage GaugeImage(const machine::GraphicsPlane& plane) {
  auto text = std::make_unique<machine::TextPlane>();
  auto frame = std::make_unique<machine::RgbFrame>();
  machine::Composite(plane, *text, *frame);
  constexpr int kWidth = 101;
  records::RgbImage image{kWidth, machine::kPlaneHeight, {}};
  for (int y = 0; y < machine::kPlaneHeight; ++y) {
    const uint8_t* row = frame->bytes.data() + y * machine::kPlaneWidth * 3;
    image.bytes.insert(image.bytes.end(), row, row + kWidth * 3);
  }
  return image;
}

TEST_F(GaugeTest, GoldenFullScaleAt23Degrees) {
  Draw(-10, 100);
  SetLevel(s, g, 23);
  support::ExpectMatchesGolden(GaugeImage(*plane), "gauge_full_scale");
}

TEST_F(GaugeTest, GoldenNarrowScaleWithEveryDegreeNumbered) {
  Draw(15, 30);
  SetLevel(s, g, 22);
  support::ExpectMatchesGolden(GaugeImage(*plane), "gauge_narrow_scale");
}

}  // namespace
}  // namespace display
