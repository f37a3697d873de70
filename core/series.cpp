// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/series.h"

#include <cmath>
#include <utility>

namespace core {

int RecordedSamples(const State& state) {
  const float count = state.SampleCount;
  if (!(count > 0)) return 0;
  // Checked before the cast, because converting a float beyond int's range is undefined.
  if (count >= static_cast<float>(kSeriesSize)) return kSeriesSize;
  return static_cast<int>(std::nearbyint(count));
}

bool SeriesFull(const State& state) {
  return RecordedSamples(state) >= kSeriesSize;
}

void OrderScale(State& state) {
  if (state.ScaleMax < state.ScaleMin) std::swap(state.ScaleMax, state.ScaleMin);
  // Relies on the swap above: ScaleMax 20 with ScaleMin 60 would give width -40 and become 60..70
  // instead of 20..60.
  if (state.ScaleMax - state.ScaleMin < kNarrowestScale) {
    state.ScaleMax = state.ScaleMin + kNarrowestScale;
  }
}

}  // namespace core
