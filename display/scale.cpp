// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/scale.h"

#include <algorithm>
#include <cmath>

namespace display {

// Turns the state's scale limits into a drawable span and top, then walks the whole degrees
// between them to list marks, placing each by one linear mapping from temperature to row.
float TempToY(const core::State& state, float t) {
  return kScaleBottomY - (t - state.ScaleMin) * state.PixelsPerDegree;
}

float ScaleSpan(const core::State& state) {
  const float span = state.ScaleMax - state.ScaleMin;
  return span > 0 && std::isfinite(span) ? span : kFallbackSpan;
}

float ScaleTop(const core::State& state) {
  const float span = state.ScaleMax - state.ScaleMin;
  return span > 0 && std::isfinite(span) ? state.ScaleMax : state.ScaleMin + kFallbackSpan;
}

int ScaleInteger(float v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::nearbyint(std::clamp(v, -32768.0f, 32767.0f)));
}

std::vector<ScaleMark> ScaleMarks(const core::State& state) {
  const float span = ScaleSpan(state);
  const int lo = ScaleInteger(state.ScaleMin);
  const int hi = ScaleInteger(ScaleTop(state));
  struct Pass {
    int step;
    bool drawn;
    bool labelled;
  };
  const Pass passes[] = {{10, true, true}, {5, true, span < 60}, {1, span < 50, span < 20}};
  std::vector<ScaleMark> marks;
  for (int pass = 0; pass < 3; ++pass) {
    if (!passes[pass].drawn) continue;
    // With ScaleMin 33 and ScaleMax 45, pass 0 gives 33 and 43 while pass 1 gives 33, 38 and 43,
    // so a degree can appear once per pass. The int counter can step past 32767 without wrapping.
    for (int t = lo; t <= hi; t += passes[pass].step) {
      marks.push_back({static_cast<int16_t>(t), TempToY(state, static_cast<float>(t)), pass,
                       passes[pass].labelled});
    }
  }
  return marks;
}

}  // namespace display
