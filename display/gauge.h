#pragma once
// The thermometer gauge in the leftmost 101 columns of the graphics plane (x 0..100): a
// framed panel with a temperature scale, a glass tube with a bulb at its foot, and a liquid
// column whose top follows the live reading.
//
// Gauge coordinates are one world unit per pixel, y downward: the scale bottom (ScaleMin)
// stands at y 350 and its top at y 20; the bore is x 36..44 from y 8 to 365; the bulb is
// centred on (40, 370) with radius 8.
//
// Any scale whose top is above its bottom is drawn as it stands, a one-degree one too
// (PixelsPerDegree 330). A scale whose top is not above its bottom (ScaleMax <= ScaleMin,
// which neither the settings reader nor the settings dialog leaves) is drawn as a 10-degree
// scale from ScaleMin: PixelsPerDegree is then 33 and readings are held on that drawn
// scale. ScaleMax and ScaleMin themselves are left as they are.

#include <cstdint>
#include <vector>

#include "core/state.h"
#include "display/graphics.h"

namespace display {

// Height in the gauge and the chart of temperature t: 350 - (t - ScaleMin) * PixelsPerDegree.
float TempToY(const core::State& state, float t);

// ScaleMax - ScaleMin, or 10 when that is not above 0: the span the scale is drawn with.
float ScaleSpan(const core::State& state);
// The top of the drawn scale: ScaleMax itself, or ScaleMin + 10 when the span is not above 0.
float ScaleTop(const core::State& state);

// One mark of the temperature scale that the gauge and the chart grid share. Marks come in
// three passes, each counted from the bottom value rounded to an integer: every 10 degrees
// (pass 0, always labelled), every 5 degrees (pass 1, labelled when the span is below 60)
// and, when the span is below 50, every degree (pass 2, labelled when the span is below 20).
struct ScaleMark {
  int16_t t;  // degrees
  float y;    // TempToY(t)
  int pass;   // 0, 1 or 2
  bool labelled;
};

// The marks of the current scale, pass by pass, from the bottom up within a pass.
std::vector<ScaleMark> ScaleMarks(const core::State& state);

// Draws the whole gauge from scratch, sets ScaleHeight and PixelsPerDegree, and empties the
// liquid state (LevelY 0, LevelTemp 0): the next SetLevel draws the column from its reading
// down to the bulb.
void DrawGauge(core::State& state, Graphics& g);

// Moves the liquid to the live reading t. With AutoScale -1 a reading off the scale widens
// it (and redraws the gauge); otherwise the reading is held on the scale for the drawing.
// Paints only the band between the last level and the new one.
void SetLevel(core::State& state, Graphics& g, float t);
// The automatic scale's new end for a reading t below ScaleMin, or above ScaleMax.
float WidenedScaleMin(float t);
float WidenedScaleMax(float t);

// Chooses ScaleMax and ScaleMin from the recorded samples, or from the live reading
// ActiveTable(PortReply) when nothing is recorded. Draws nothing.
void AutoScaleFromData(core::State& state);

}  // namespace display
