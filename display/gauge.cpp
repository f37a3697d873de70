// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/gauge.h"

#include <algorithm>
#include <cmath>

#include "core/series.h"

namespace display {

namespace {

// The gauge's columns and rows, one world unit per pixel.
constexpr int kGaugeLeft = 0;
constexpr int kGaugeRight = 100;  // the viewport's last column
constexpr int kGaugeBottom = 399;
constexpr Point kFrameTopLeft = {0, 0};
constexpr Point kFrameBottomRight = {99, 399};
constexpr Point kBulbCentre = {40, 370};
constexpr double kBulbRadius = 8;
constexpr double kTubeLeft = 35;  // the glass's frame, around the bore
constexpr double kTubeRight = 45;
constexpr double kTubeTop = 7;
constexpr double kBoreLeft = 36;  // the bore, where the liquid stands
constexpr double kBoreRight = 44;
constexpr double kBoreTop = 8;
constexpr int kBulbBottomY = 365;  // the bore's lowest row, where the column starts
constexpr double kNumeralX = 52;   // where the scale's numerals start

void SetGaugeWindow(Graphics& g) {
  g.SetViewport(kGaugeLeft, 0, kGaugeRight, kGaugeBottom);
  g.SetWorldWindow(kGaugeLeft, 0, kGaugeRight, kGaugeBottom);
}

}  // namespace

void DrawGauge(core::State& state, Graphics& g) {
  state.LevelY = 0;
  state.LevelTemp = 0;
  SetGaugeWindow(g);
  g.DrawBox(kFrameTopLeft, kFrameBottomRight, state.OndokeiWaku);
  g.FillBox({kFrameTopLeft.x + 1, kFrameTopLeft.y + 1},
            {kFrameBottomRight.x - 1, kFrameBottomRight.y - 1}, state.OndokeiBack);
  g.DrawCircle(kBulbCentre, kBulbRadius, state.OndokeiGlassWaku);
  g.PaintRegion(kBulbCentre, state.OndokeiEki, state.OndokeiGlassWaku);

  state.ScaleHeight = kScaleHeight;
  state.PixelsPerDegree = state.ScaleHeight / ScaleSpan(state);

  // Ticks to the left and right of the tube (which covers their middles), numerals from
  // kNumeralX. A 10-degree tick ends there and so leaves the pen where its numeral starts.
  constexpr float kTickLeft[] = {28, 30, 32};
  constexpr float kTickRight[] = {kNumeralX, 50, 48};
  for (const ScaleMark& mark : ScaleMarks(state)) {
    g.DrawLine({kTickLeft[mark.pass], mark.y}, {kTickRight[mark.pass], mark.y},
               state.OndokeiMemori);
    if (!mark.labelled) continue;
    if (mark.pass != 0) g.SetPoint({kNumeralX, mark.y}, state.OndokeiBack);
    DrawNumber(g, mark.t, state.OndokeiMozi);
  }

  g.DrawBox({kTubeLeft, kTubeTop}, {kTubeRight, kBulbBottomY}, state.OndokeiGlassWaku);
  g.FillBox({kBoreLeft, kBoreTop}, {kBoreRight, kBulbBottomY}, state.OndokeiGlass);
  // The liquid below the scale.
  g.FillBox({kBoreLeft, kScaleBottomY}, {kBoreRight, kBulbBottomY}, state.OndokeiEki);
}

float WidenedScaleMin(float t) {
  return std::floor((t - 5) / 10) * 10;
}

float WidenedScaleMax(float t) {
  return std::floor((t + 10) / 10) * 10;
}

void SetLevel(core::State& state, Graphics& g, float t) {
  const bool automatic = state.AutoScale == -1;
  if (t < state.ScaleMin) {
    if (automatic) {
      state.ScaleMin = WidenedScaleMin(t);
      DrawGauge(state, g);
    } else {
      t = state.ScaleMin;
    }
  }
  if (automatic ? t > state.ScaleMax : t > ScaleTop(state)) {
    if (automatic) {
      state.ScaleMax = WidenedScaleMax(t);
      DrawGauge(state, g);
    } else {
      t = ScaleTop(state);
    }
  }

  SetGaugeWindow(g);
  const float y = TempToY(state, t);
  if (state.LevelY == 0) {
    // The first reading after the gauge was drawn: the whole column, whatever the reading.
    g.FillBox({kBoreLeft, y}, {kBoreRight, kBulbBottomY}, state.OndokeiEki);
  } else if (t > state.LevelTemp) {
    const int from = state.LevelTemp < -30 ? kBulbBottomY : state.LevelY;
    g.FillBox({kBoreLeft, y}, {kBoreRight, static_cast<double>(from)}, state.OndokeiEki);
  } else if (t < state.LevelTemp) {
    // Falling: only the band between the new level and the last one turns back to glass.
    g.FillBox({kBoreLeft, y}, {kBoreRight, static_cast<double>(state.LevelY)}, state.OndokeiGlass);
  }
  state.LevelY = static_cast<int16_t>(ScaleInteger(y));
  state.LevelTemp = t;
}

void AutoScaleFromData(core::State& state) {
  const int count = core::RecordedSamples(state);
  float hi;
  float lo;
  if (count == 0) {
    const int reply = std::clamp<int>(state.PortReply, 0, core::kTableSize - 1);
    hi = lo = state.ActiveTable[reply];
  } else {
    hi = -4000;
    lo = 12000;
    for (int i = 0; i < count; ++i) {
      hi = std::max(hi, state.TempSeries[i]);
      lo = std::min(lo, state.TempSeries[i]);
    }
    hi /= 100;
    lo /= 100;
  }
  state.ScaleMax = std::floor((hi + 12) / 10) * 10;
  state.ScaleMin = std::floor((lo - 3) / 10) * 10;
}

void AutoScaleFromReading(core::State& state, float t) {
  state.ScaleMax = std::floor((t + 12) / 10) * 10;
  state.ScaleMin = std::floor((t - 3) / 10) * 10;
}

}  // namespace display
