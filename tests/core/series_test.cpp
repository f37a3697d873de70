// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(SeriesTest, RecordedSamplesIsSampleCountHeldWithinTheSeries) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float sample_count;
    int recorded;
    bool full;
  } cases[] = {
      {0, 0, false},
      {1, 1, false},
      {core::kSeriesLast, core::kSeriesLast, false},
      {core::kSeriesSize, core::kSeriesSize, true},
      {core::kSeriesSize + 5, core::kSeriesSize, true},  // never more than the series holds
      {-3, 0, false},
      {nan, 0, false},
      {2.5f, 2, false},  // halves go to the even count
      {3.5f, 4, false},
  };
  for (const auto& c : cases) {
    core::State s;
    s.SampleCount = c.sample_count;
    EXPECT_EQ(core::RecordedSamples(s), c.recorded) << c.sample_count;
    EXPECT_EQ(core::SeriesFull(s), c.full) << c.sample_count;
  }
}

TEST(SeriesTest, OrderScaleExchangesAReversedScaleAndWidensANarrowOne) {
  const struct {
    float max, min;
    float ordered_max, ordered_min;
  } cases[] = {
      {40, 0, 40, 0},    // in order and wide enough: as it stands
      {0, 40, 40, 0},    // exchanged
      {25, 25, 35, 25},  // raised to Min + 10
      {21, 22, 31, 21},  // exchanged, then raised
      {1, 0, 10, 0},     // a narrow scale in order is widened too
      {-29, -30, -20, -30}, {130, 120, 130, 120},
  };
  for (const auto& c : cases) {
    core::State s;
    s.ScaleMax = c.max;
    s.ScaleMin = c.min;
    core::OrderScale(s);
    EXPECT_EQ(s.ScaleMax, c.ordered_max) << c.max << " " << c.min;
    EXPECT_EQ(s.ScaleMin, c.ordered_min) << c.max << " " << c.min;
  }
}

}  // namespace
