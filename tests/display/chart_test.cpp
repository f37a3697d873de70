// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/state.h"
#include "display/gauge.h"
#include "display/graphics.h"
#include "machine/compositor.h"
#include "machine/graphics_plane.h"
#include "machine/text_plane.h"
#include "records/png.h"
#include "tests/support/golden.h"

namespace display {
namespace {

constexpr int kBack = 7, kMemori = 1, kWaku = 15, kTate = 0, kYoko = 4, kEki = 12;
using Px = std::pair<int, int>;  // chart x, y

class ChartTest : public ::testing::Test {
 protected:
  ChartTest() {
    s.ScaleMax = 100;
    s.ScaleMin = -10;
    s.ShownMax = 100;
    s.ShownMin = -10;
    s.AutoScale = -1;
    s.OndokeiBack = 6;
    s.OndokeiMemori = 7;
    s.OndokeiWaku = 15;
    s.OndokeiGlass = 15;
    s.OndokeiEki = kEki;
    s.OndokeiMozi = 15;
    s.GrphBack = kBack;
    s.GrphMemori = kMemori;
    s.GrphWaku = kWaku;
    s.GrphTateMozi = kTate;
    s.GrphYokoMozi = kYoko;  // apart from the temperature labels, to tell them apart
    DrawGauge(s, g);         // PixelsPerDegree 3
  }

  // Chart coordinates: screen x - 100.
  uint8_t At(int x, int y) const { return plane->At(x + 100, y); }
  int Row(float t) const { return static_cast<int>(std::nearbyint(TempToY(s, t))); }

  void Record(int count, float degrees) {
    for (int i = 0; i < count; ++i) s.TempSeries[i] = degrees * 100;
    s.SampleCount = static_cast<float>(count);
  }

  std::set<Px> PixelsOf(int colour, int y1, int y2) const {
    std::set<Px> out;
    for (int y = y1; y <= y2; ++y) {
      for (int x = 1; x <= 398; ++x) {
        if (At(x, y) == colour) out.insert({x, y});
      }
    }
    return out;
  }
  // The chart x of every vertical time line, read on a row free of grid lines.
  std::vector<int> TimeLines() const {
    std::vector<int> xs;
    for (int x = 1; x <= 398; ++x) {
      if (At(x, 101) == kMemori) xs.push_back(x);
    }
    return xs;
  }
  // The pixels of the time labels `values` drawn from the pens (x, 360).
  static std::set<Px> Labels(const std::vector<std::pair<float, int16_t>>& labels) {
    auto scratch = std::make_unique<machine::GraphicsPlane>();
    Graphics sg{*scratch};
    sg.SetViewport(100, 0, 500, 399);
    sg.SetWorldWindow(0, 0, 400, 399);
    for (const auto& [x, value] : labels) {
      sg.SetPoint({x, 360}, 0);
      DrawNumber(sg, value, 1);
    }
    std::set<Px> out;
    for (int y = 340; y <= 380; ++y) {
      for (int x = 0; x <= 399; ++x) {
        if (scratch->At(x + 100, y) != 0) out.insert({x, y});
      }
    }
    return out;
  }
  std::set<Px> TimeLabelPixels() const { return PixelsOf(kYoko, 340, 380); }

  std::unique_ptr<machine::GraphicsPlane> plane = std::make_unique<machine::GraphicsPlane>();
  Graphics g{*plane};
  core::State s;
};

TEST_F(ChartTest, TemperatureGridFollowsTheGaugeScale) {
  struct Case {
    float min, max;
    int t;
    bool label;
  };
  const Case cases[] = {{-10, 100, 0, true}, {-10, 100, 5, false}, {0, 50, 5, true},
                        {0, 20, 1, false},   {0, 19, 1, true},     {0, 1, 0, true},
                        {0, 1, 1, true},     {21, 22, 22, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " t " << c.t);
    s.ScaleMin = c.min;
    s.ScaleMax = c.max;
    DrawGauge(s, g);
    DrawChartFrame(s, g);
    const int y = Row(static_cast<float>(c.t));
    EXPECT_EQ(At(49, y), kBack);
    EXPECT_EQ(At(60, y), kMemori);
    EXPECT_EQ(At(381, y), kBack);
    EXPECT_EQ(!PixelsOf(kTate, y - 1, y + 1).empty(), c.label);
    if (c.max - c.min == 1) {  // the two ends and nothing between them
      std::vector<int> grid_rows;
      for (int row = 1; row <= 398; ++row) {
        if (At(60, row) == kMemori) grid_rows.push_back(row);
      }
      EXPECT_EQ(grid_rows, (std::vector<int>{20, 350}));
      EXPECT_TRUE(PixelsOf(kTate, 30, 340).empty());
    }
  }
  EXPECT_EQ(At(0, 0), kWaku);
  EXPECT_EQ(At(399, 399), kWaku);
}

TEST_F(ChartTest, WholeRunOfNoneOrOneSample) {
  for (int count : {0, 1}) {
    SCOPED_TRACE(count);
    Record(count, 20);
    s.TempSeries[count] = 9000;  // past the recorded samples
    DrawWholeRun(s, g);
    EXPECT_EQ(TimeLines(), (std::vector<int>{50, 116, 182, 248, 314, 380}));
    EXPECT_EQ(TimeLabelPixels(), Labels({{29, 0}, {194, 2}, {359, 5}}));
    std::set<Px> expected_data;
    if (count == 1) expected_data.insert({50, Row(20)});
    EXPECT_EQ(PixelsOf(kEki, 1, 398), expected_data);
  }
}

TEST_F(ChartTest, WholeRunOf501SamplesPlotsEverySecondOne) {
  // Even samples at 20 degrees, odd ones at 90: only the even ones may show.
  for (int i = 0; i <= 500; ++i) s.TempSeries[i] = i % 2 == 0 ? 2000 : 9000;
  s.TempSeries[501] = 9500;  // past the recorded samples
  s.SampleCount = 501;
  DrawWholeRun(s, g);
  EXPECT_EQ(TimeLines(), (std::vector<int>{50, 70, 90, 109, 129, 149, 169, 189, 208, 228, 248, 268,
                                           288, 307, 327, 347, 367}));
  EXPECT_EQ(TimeLabelPixels(),
            Labels({{29, 0}, {95, 50}, {161, 100}, {227, 150}, {293, 200}, {359, 250}}));
  EXPECT_TRUE(PixelsOf(kEki, 1, Row(20) - 2).empty());
  EXPECT_EQ(At(380, Row(20)), kEki);  // the newest sample, 500, at the right edge
  EXPECT_EQ(At(381, Row(20)), kBack);
}

TEST_F(ChartTest, WholeRunPutsASampleBetweenTwoPixelsOnTheEvenOne) {
  // 221 samples: sample 131 stands at 131 / 220 * 330 + 50 = 246.5, so on x 246.
  for (int i = 0; i <= 220; ++i) s.TempSeries[i] = i <= 130 ? 2000 : 8000;
  s.SampleCount = 221;
  DrawWholeRun(s, g);
  EXPECT_EQ(PixelsOf(kEki, Row(80), Row(80)).begin()->first, 246);
  EXPECT_EQ(PixelsOf(kEki, Row(20), Row(20)).rbegin()->first, 245);  // sample 130
}

TEST_F(ChartTest, WholeRunOfAFullSeriesStaysInsideThePlot) {
  for (int i = 0; i < core::kSeriesSize; ++i) s.TempSeries[i] = 2000;
  s.SampleCount = core::kSeriesSize;
  DrawWholeRun(s, g);
  // Lines every 500 samples over 10000, labels every 1000.
  EXPECT_EQ(TimeLines().size(), 21u);
  EXPECT_EQ(At(50, Row(20)), kEki);
  EXPECT_EQ(At(380, Row(20)), kEki);  // sample 9996, the last one on the stride of 6
  EXPECT_EQ(At(381, Row(20)), kBack);
}

// The columns each label's pixels take, one label alone at a time.
std::vector<std::pair<int, int>> LabelColumns(
    const std::vector<std::pair<float, int16_t>>& labels,
    std::set<Px> (*render)(const std::vector<std::pair<float, int16_t>>&)) {
  std::vector<std::pair<int, int>> columns;
  for (const auto& label : labels) {
    const std::set<Px> pixels = render({label});
    int lo = 400, hi = -1;
    for (const auto& [x, y] : pixels) {
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    columns.push_back({lo, hi});
  }
  return columns;
}

TEST_F(ChartTest, TimeLabelsThatWouldRunTogetherOrBeCutAreLeftOut) {
  struct Case {
    const char* name;
    int count;     // recorded samples for the whole-run view; -1 for a page
    float origin;  // the page's first sample
    std::vector<std::pair<float, int16_t>> labels;  // the labels drawn: pen x, value
  };
  const Case cases[] = {
      {"run of 1000", 1000, 0, {{29, 0}, {95, 100}, {161, 200}, {227, 300}, {293, 400}}},
      // 1000 samples 47.8 pixels apart: 1500 would start inside 1000, 2500 inside 2000.
      {"run of 6900", 6900, 0, {{29, 0}, {77, 500}, {125, 1000}, {220, 2000}, {316, 3000}}},
      // 33 pixels apart: every second label; 5000 at the right edge would also be cut.
      {"full run",
       core::kSeriesSize,
       0,
       {{29, 0}, {62, 500}, {128, 1500}, {194, 2500}, {260, 3500}, {326, 4500}}},
      // 1000 from x 359 would lose its last digit at the frame.
      {"run of 2001", 2001, 0, {{29, 0}, {111.5f, 250}, {194, 500}, {276.5f, 750}}},
      // 900 ends on the last column inside the frame; 4950 would not.
      {"page from 1500",
       -1,
       1500,
       {{29, 750}, {95, 780}, {161, 810}, {227, 840}, {293, 870}, {359, 900}}},
      {"page from 9600", -1, 9600, {{29, 4800}, {95, 4830}, {161, 4860}, {227, 4890}, {293, 4920}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.count >= 0) {
      Record(c.count, 20);
      DrawWholeRun(s, g);
    } else {
      s.ChartOrigin = c.origin;
      DrawChartFrame(s, g);
    }
    EXPECT_EQ(TimeLabelPixels(), Labels(c.labels));
    // Whole inside the frame, and each apart from the one before by at least the blank
    // that leads a number.
    const auto columns = LabelColumns(c.labels, Labels);
    for (size_t i = 0; i < columns.size(); ++i) {
      EXPECT_GE(columns[i].first, 1);
      EXPECT_LE(columns[i].second, 398);
      if (i > 0) {
        EXPECT_GE(columns[i].first - columns[i - 1].second, 7) << "label " << i;
      }
    }
  }
  // The time lines stay where a label is left out.
  Record(core::kSeriesSize, 20);
  DrawWholeRun(s, g);
  EXPECT_EQ(TimeLines().size(), 21u);
  s.ChartOrigin = 9600;
  DrawChartFrame(s, g);
  EXPECT_EQ(TimeLines().size(), 16u);
}

TEST_F(ChartTest, RedrawShowsTheRecordedSamplesOfThePage) {
  Record(5, 20);
  s.TempSeries[5] = 9000;  // past the recorded samples
  s.ChartOrigin = 0;
  RedrawChart(s, g);
  const int y = Row(20);
  for (int row : {y - 1, y, y + 1}) EXPECT_EQ(At(52, row), kEki) << row;  // a thick line
  EXPECT_EQ(At(50, y), kEki);
  EXPECT_EQ(At(54, y), kEki);  // sample 4 at 54.4
  EXPECT_TRUE(PixelsOf(kEki, 1, y - 2).empty());
  EXPECT_TRUE(PixelsOf(kEki, y + 2, 398).empty());
  EXPECT_EQ(At(55, y), kMemori);  // the grid line of 20 degrees goes on past the data
}

TEST_F(ChartTest, RecordingSample300StartsANewPage) {
  Record(300, 20);
  DrawChartFrame(s, g);
  EXPECT_EQ(TimeLabelPixels(),
            Labels({{29, 0}, {95, 30}, {161, 60}, {227, 90}, {293, 120}, {359, 150}}));
  EXPECT_TRUE(RecordSample(s, g, 30));
  EXPECT_FLOAT_EQ(s.ChartOrigin, 300);
  EXPECT_FLOAT_EQ(s.SampleCount, 301);
  EXPECT_FLOAT_EQ(s.TempSeries[300], 3000);
  EXPECT_EQ(TimeLabelPixels(),
            Labels({{29, 150}, {95, 180}, {161, 210}, {227, 240}, {293, 270}, {359, 300}}));
  EXPECT_EQ(PixelsOf(kEki, 1, 398), (std::set<Px>{{50, Row(30)}}));

  EXPECT_TRUE(RecordSample(s, g, 30));  // joined to the page's first point
  EXPECT_EQ(At(51, Row(30)), kEki);
}

TEST_F(ChartTest, RecordingAfterAScaleChangeRedrawsThePageAtTheNewScale) {
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(RecordSample(s, g, 20));
  const int old_row = Row(20);
  EXPECT_EQ(At(55, old_row), kEki);

  s.ScaleMax = 110;  // as the gauge widens it
  s.ScaleMin = -20;
  DrawGauge(s, g);
  EXPECT_TRUE(RecordSample(s, g, 50));
  EXPECT_FLOAT_EQ(s.ShownMax, 110);
  EXPECT_FLOAT_EQ(s.ShownMin, -20);
  EXPECT_FLOAT_EQ(s.SampleCount, 11);
  const int new_row = Row(20);
  ASSERT_NE(new_row, old_row);
  EXPECT_EQ(At(50, new_row), kEki);
  EXPECT_EQ(At(59, new_row), kEki);   // sample 9 at 59.9
  EXPECT_EQ(At(61, Row(50)), kEki);   // the new sample at 61
  EXPECT_EQ(At(55, old_row), kBack);  // nothing left at the old scale
  EXPECT_TRUE(PixelsOf(kEki, 1, Row(50) - 2).empty());
}

TEST_F(ChartTest, AFullSeriesRecordsNothingMore) {
  s.SampleCount = core::kSeriesLast;
  s.ChartOrigin = 9900;
  EXPECT_FALSE(SeriesFull(s));
  EXPECT_TRUE(RecordSample(s, g, 25));
  EXPECT_FLOAT_EQ(s.TempSeries[core::kSeriesLast], 2500);
  EXPECT_FLOAT_EQ(s.SampleCount, core::kSeriesSize);
  EXPECT_TRUE(SeriesFull(s));

  const auto before = plane->pixels;
  EXPECT_FALSE(RecordSample(s, g, 30));
  EXPECT_FLOAT_EQ(s.TempSeries[core::kSeriesLast], 2500);
  EXPECT_FLOAT_EQ(s.SampleCount, core::kSeriesSize);
  EXPECT_TRUE(plane->pixels == before);

  RedrawChart(s, g);  // through the last slot, no further
  EXPECT_EQ(At(50 + 110, Row(25)), kEki);
}

TEST_F(ChartTest, ClearChartBlanksOnlyTheChart) {
  DrawChartFrame(s, g);
  ClearChart(s, g);
  EXPECT_TRUE(PixelsOf(kBack, 0, 399).empty());
  EXPECT_EQ(At(0, 0), 0);
  EXPECT_EQ(At(399, 399), 0);
  EXPECT_EQ(plane->At(99, 0), 15);  // the gauge's frame
}

// Gauge and chart, x 0..500, as they appear on the screen.
records::RgbImage GaugeAndChartImage(const machine::GraphicsPlane& plane) {
  auto text = std::make_unique<machine::TextPlane>();
  auto frame = std::make_unique<machine::RgbFrame>();
  machine::Composite(plane, *text, *frame);
  constexpr int kWidth = 501;
  records::RgbImage image{kWidth, machine::kPlaneHeight, {}};
  for (int y = 0; y < machine::kPlaneHeight; ++y) {
    const uint8_t* row = frame->bytes.data() + y * machine::kPlaneWidth * 3;
    image.bytes.insert(image.bytes.end(), row, row + kWidth * 3);
  }
  return image;
}

// Whole degrees, as the sensor gives them: water on a heater, from 15 towards 60 degrees.
float Warming(int sample) {
  return std::nearbyint(15 + 45 * (1 - std::exp(-static_cast<float>(sample) / 150.0f)));
}

// Recording as the main window does it: the live reading first moves the gauge (which may
// widen the scale), then the sample is recorded.
void Measure(core::State& s, Graphics& g, int samples, float (*reading)(int)) {
  s.GrphYokoMozi = 0;  // the default colour again
  s.ActiveTable[0] = static_cast<int16_t>(reading(0));
  s.PortReply = 0;
  AutoScaleFromData(s);
  DrawGauge(s, g);
  s.ShownMax = s.ScaleMax;
  s.ShownMin = s.ScaleMin;
  s.SampleCount = 0;
  s.ChartOrigin = 0;
  DrawChartFrame(s, g);
  for (int i = 0; i < samples; ++i) {
    SetLevel(s, g, reading(i));
    RecordSample(s, g, reading(i));
  }
}

TEST_F(ChartTest, GoldenPagingChartOfWarmingWater) {
  Measure(s, g, 280, Warming);
  EXPECT_FLOAT_EQ(s.ScaleMin, 10);
  EXPECT_FLOAT_EQ(s.ScaleMax, 60);
  support::ExpectMatchesGolden(GaugeAndChartImage(*plane), "chart_paging_warming");
}

// Warming for 600 samples, then cooling in the room.
float WarmingThenCooling(int sample) {
  if (sample <= 600) return Warming(sample);
  return std::nearbyint(20 +
                        (Warming(600) - 20) * std::exp(-static_cast<float>(sample - 600) / 300.0f));
}

TEST_F(ChartTest, GoldenWholeRunOfWarmingAndCooling) {
  Measure(s, g, 1201, WarmingThenCooling);
  DrawWholeRun(s, g);
  support::ExpectMatchesGolden(GaugeAndChartImage(*plane), "chart_whole_run");
}

}  // namespace
}  // namespace display
