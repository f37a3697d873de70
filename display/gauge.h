// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The thermometer gauge in the leftmost 101 columns of the graphics plane (x 0..100): a
// framed panel with a temperature scale, a glass tube with a bulb at its foot, and a liquid
// column whose top follows the live reading.
//
// Gauge coordinates are one world unit per pixel, y downward, on the temperature scale of
// display/scale.h: the bore is x 36..44 from y 8 to 365; the bulb is centred on (40, 370)
// with radius 8. PixelsPerDegree is kScaleHeight over the drawn span: 330 for a one-degree
// scale, 33 for the ten-degree scale drawn when the top is not above the bottom, where
// readings are held on that drawn scale.

#include "core/state.h"
#include "display/graphics.h"
#include "display/scale.h"

namespace display {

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
// The automatic scale of a single reading of t degrees, as AutoScaleFromData sets it from
// the live reading before anything is recorded.
void AutoScaleFromReading(core::State& state, float t);

}  // namespace display
