// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The temperature scale that the gauge and the chart share: a temperature stands at the
// same row on both. Rows are graphics-plane rows, y downward: the scale's bottom (ScaleMin)
// at kScaleBottomY, its top at kScaleTopY, kScaleHeight rows apart.
//
// Any scale whose top is above its bottom is drawn as it stands, a one-degree one too. A
// scale whose top is not above its bottom (ScaleMax <= ScaleMin, which neither the settings
// reader nor the settings dialog leaves: both put it in order with core::OrderScale) is
// drawn kFallbackSpan degrees high from ScaleMin. ScaleMax and ScaleMin themselves are left
// as they are.

#include <cstdint>
#include <vector>

#include "core/series.h"
#include "core/state.h"

namespace display {

inline constexpr float kScaleTopY = 20;
inline constexpr float kScaleBottomY = 350;
inline constexpr float kScaleHeight = kScaleBottomY - kScaleTopY;
inline constexpr float kFallbackSpan = core::kNarrowestScale;

// Height in the gauge and the chart of temperature t:
// kScaleBottomY - (t - ScaleMin) * PixelsPerDegree.
float TempToY(const core::State& state, float t);

// ScaleMax - ScaleMin, or kFallbackSpan when that is not above 0: the span the scale is
// drawn with.
float ScaleSpan(const core::State& state);
// The top of the drawn scale: ScaleMax itself, or ScaleMin + kFallbackSpan when the span is
// not above 0.
float ScaleTop(const core::State& state);

// Nearest integer (halves to even) held within the 16-bit range the numerals can show, so
// that no scale, however wide, walks more than 65536 integers; 0 for NaN.
int ScaleInteger(float v);

// One mark of the temperature scale. Marks come in three passes, each counted from the
// bottom value rounded to an integer: every 10 degrees (pass 0, always labelled), every 5
// degrees (pass 1, labelled when the span is below 60) and, when the span is below 50,
// every degree (pass 2, labelled when the span is below 20).
struct ScaleMark {
  int16_t t;  // degrees
  float y;    // TempToY(t)
  int pass;   // 0, 1 or 2
  bool labelled;
};

// The marks of the current scale, pass by pass, from the bottom up within a pass.
std::vector<ScaleMark> ScaleMarks(const core::State& state);

}  // namespace display
