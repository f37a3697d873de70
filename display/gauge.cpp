#include "display/gauge.h"

#include <algorithm>
#include <cmath>

#include "display/chart.h"

namespace display {

namespace {

constexpr float kScaleHeight = 330;
constexpr float kFallbackSpan = 10;
constexpr int kBulbBottomY = 365;  // the bore's lowest row, where the column starts

// Nearest integer (halves to even) held within the 16-bit range the numerals can show, so
// that no scale, however wide, walks more than 65536 integers.
int ScaleInteger(float v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::nearbyint(std::clamp(v, -32768.0f, 32767.0f)));
}

void SetGaugeWindow(Graphics& g) {
  g.SetViewport(0, 0, 100, 399);
  g.SetWorldWindow(0, 0, 100, 399);
}

}  // namespace

float TempToY(const core::State& state, float t) {
  return 350.0f - (t - state.ScaleMin) * state.PixelsPerDegree;
}

float ScaleSpan(const core::State& state) {
  const float span = state.ScaleMax - state.ScaleMin;
  return span > 0 && std::isfinite(span) ? span : kFallbackSpan;
}

float ScaleTop(const core::State& state) {
  const float span = state.ScaleMax - state.ScaleMin;
  return span > 0 && std::isfinite(span) ? state.ScaleMax : state.ScaleMin + kFallbackSpan;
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
    for (int t = lo; t <= hi; t += passes[pass].step) {
      marks.push_back({static_cast<int16_t>(t), TempToY(state, static_cast<float>(t)), pass,
                       passes[pass].labelled});
    }
  }
  return marks;
}

void DrawGauge(core::State& state, Graphics& g) {
  state.LevelY = 0;
  state.LevelTemp = 0;
  SetGaugeWindow(g);
  g.DrawBox({0, 0}, {99, 399}, state.OndokeiWaku);
  g.FillBox({1, 1}, {98, 398}, state.OndokeiBack);
  g.DrawCircle({40, 370}, 8, state.OndokeiGlassWaku);
  g.PaintRegion({40, 370}, state.OndokeiEki, state.OndokeiGlassWaku);

  state.ScaleHeight = kScaleHeight;
  state.PixelsPerDegree = state.ScaleHeight / ScaleSpan(state);

  // Ticks to the left and right of the tube (which covers their middles), numerals from
  // x 52. A 10-degree tick ends at x 52 and so leaves the pen where its numeral starts.
  constexpr float kTickLeft[] = {28, 30, 32};
  constexpr float kTickRight[] = {52, 50, 48};
  for (const ScaleMark& mark : ScaleMarks(state)) {
    g.DrawLine({kTickLeft[mark.pass], mark.y}, {kTickRight[mark.pass], mark.y},
               state.OndokeiMemori);
    if (!mark.labelled) continue;
    if (mark.pass != 0) g.SetPoint({52, mark.y}, state.OndokeiBack);
    DrawNumber(g, mark.t, state.OndokeiMozi);
  }

  g.DrawBox({35, 7}, {45, 365}, state.OndokeiGlassWaku);
  g.FillBox({36, 8}, {44, 365}, state.OndokeiGlass);
  g.FillBox({36, 350}, {44, 365}, state.OndokeiEki);  // the liquid below the scale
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
    g.FillBox({36, y}, {44, kBulbBottomY}, state.OndokeiEki);
  } else if (t > state.LevelTemp) {
    const int from = state.LevelTemp < -30 ? kBulbBottomY : state.LevelY;
    g.FillBox({36, y}, {44, static_cast<double>(from)}, state.OndokeiEki);
  } else if (t < state.LevelTemp) {
    // Falling: only the band between the new level and the last one turns back to glass.
    g.FillBox({36, y}, {44, static_cast<double>(state.LevelY)}, state.OndokeiGlass);
  }
  state.LevelY = static_cast<int16_t>(ScaleInteger(y));
  state.LevelTemp = t;
}

void AutoScaleFromData(core::State& state) {
  const int count = RecordedSamples(state);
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

}  // namespace display
