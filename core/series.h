// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The recorded series and the order of its scale. SampleCount counts the recorded samples,
// TempSeries(0) .. TempSeries(SampleCount - 1); the series holds kSeriesSize samples, and
// once the last slot is recorded it is full. SampleCount is a float shared variable that
// only ever holds a whole count; RecordedSamples is where it becomes one.

#include "core/state.h"

namespace core {

// SampleCount as a number of recorded samples, 0..kSeriesSize: rounded to nearest (ties to
// even), 0 for a count not above 0 (or NaN), kSeriesSize for one at or past it.
int RecordedSamples(const State& state);

// True once TempSeries(kSeriesLast) has been recorded.
bool SeriesFull(const State& state);

// The narrowest scale that the settings leave: 10 degrees.
inline constexpr float kNarrowestScale = 10;

// Puts the scale in order: ScaleMax and ScaleMin change places when the top is below the
// bottom, then a scale narrower than kNarrowestScale is widened upward from ScaleMin.
void OrderScale(State& state);

}  // namespace core
