// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/chart.h"

#include <cmath>

#include "display/scale.h"
#include "display/stroke_font.h"

namespace display {

namespace {

// The chart's columns (counted from its left edge, screen column kChartLeft) and rows.
constexpr int kChartLeft = 100;
constexpr int kChartRight = 500;
constexpr int kChartWidth = kChartRight - kChartLeft;
constexpr int kChartBottom = 399;
constexpr int kFrameLast = 399;    // the frame's last column and row
constexpr int kInsideRight = 398;  // the last column inside the frame
constexpr float kPlotLeft = 50;
constexpr float kPlotWidth = 330;
constexpr float kPlotTop = kScaleTopY;
constexpr float kPlotBottom = kScaleBottomY;
constexpr float kTimeLabelLeft = 29;  // the first time label's x; its line stands at kPlotLeft
constexpr float kTimeLabelY = 360;
constexpr float kTempLabelX = 3;  // where the temperature numerals start
constexpr float kThick = 0.8f;    // offset of the extra strokes that thicken the data line

constexpr int kPageSamples = 300;
constexpr float kPageStep = 1.1f;  // pixels per sample on the paging chart
constexpr int kPageGridStep = 20;  // samples between time lines on a page
constexpr int kPageLabelStep = 60;
constexpr int kShortestRun = 10;  // the whole-run view spans at least this many samples

void SetChartWindow(Graphics& g) {
  g.SetViewport(kChartLeft, 0, kChartRight, kChartBottom);
  g.SetWorldWindow(0, 0, kChartWidth, kChartBottom);
}

int16_t TimeLabel(float sample) {
  return static_cast<int16_t>(std::nearbyint(sample / 2));
}

// The time labels of one view, drawn from left to right. A label takes the columns from
// the pixel its pen lands on to where its pen ends, its leading blank included. A label
// that would begin before the label drawn before it ends, or would end beyond the inside
// of the frame, is left out: running together or cut, it would read as another number.
class TimeLabelRow {
 public:
  void Draw(const core::State& state, Graphics& g, float x, float sample) {
    const int16_t value = TimeLabel(sample);
    const int start = static_cast<int>(std::nearbyint(x));  // one world unit per pixel
    const int end = start + NumberAdvance(value);
    if (start < free_from_ || end > kInsideRight) return;
    g.SetPoint({x, kTimeLabelY}, state.GrphBack);
    DrawNumber(g, value, state.GrphYokoMozi);
    free_from_ = end;
  }

 private:
  int free_from_ = 0;
};

// The index of sample s when it lies in the series; -1 otherwise.
int SeriesIndex(float s) {
  if (!(s >= 0 && s <= static_cast<float>(core::kSeriesLast))) return -1;
  return static_cast<int>(std::nearbyint(s));
}

// Frame and temperature grid, shared by both views.
void DrawTemperatureGrid(const core::State& state, Graphics& g) {
  g.DrawBox({0, 0}, {kFrameLast, kFrameLast}, state.GrphWaku);
  g.FillBox({1, 1}, {kInsideRight, kInsideRight}, state.GrphBack);
  for (const ScaleMark& mark : ScaleMarks(state)) {
    g.DrawLine({kPlotLeft, mark.y}, {kPlotLeft + kPlotWidth, mark.y}, state.GrphMemori);
    if (!mark.labelled) continue;
    g.SetPoint({kTempLabelX, mark.y}, state.GrphBack);
    DrawNumber(g, mark.t, state.GrphTateMozi);
  }
}

// The colour of the data line in both views. The line is drawn in the gauge's liquid colour;
// GrphLine is read from ONDO.TXT and kept, but it has never coloured the line.
int LineColour(const core::State& state) {
  return state.OndokeiEki;
}

// Plots sample s on the paging chart: a single point at the page's first sample, otherwise
// a thick line from the last point plotted.
void PlotSample(core::State& state, Graphics& g, float s) {
  const int index = SeriesIndex(s);
  if (index < 0) return;
  SetChartWindow(g);
  const float x = (s - state.ChartOrigin) * kPageStep + kPlotLeft;
  const float y = TempToY(state, state.TempSeries[index] / 100);
  const int c = LineColour(state);
  if (s == state.ChartOrigin) {
    g.SetPoint({x, y}, c);
  } else {
    const float px = state.PrevPlotX;
    const float py = state.PrevPlotY;
    g.DrawLine({px, py + kThick}, {x, y + kThick}, c);
    g.DrawLine({px, py}, {x, y}, c);
    g.DrawLine({px, py - kThick}, {x, y - kThick}, c);
  }
  state.PrevPlotX = x;
  state.PrevPlotY = y;
}

// The page from ChartOrigin through sample `last`.
void RedrawPageThrough(core::State& state, Graphics& g, int last) {
  DrawChartFrame(state, g);
  const int first = SeriesIndex(state.ChartOrigin);
  if (first < 0) return;
  for (int s = first; s <= last; ++s) PlotSample(state, g, static_cast<float>(s));
}

// The whole-run view is laid out for its newest sample's index (0 for an empty run).
int NewestIndex(const core::State& state) {
  const int count = core::RecordedSamples(state);
  return count > 0 ? count - 1 : 0;
}

float RunLength(const core::State& state) {
  const int newest = NewestIndex(state);
  return static_cast<float>(newest < kShortestRun ? kShortestRun : newest);
}

// The whole-run x of sample s: s / n * 330 + 50, multiplied before it is divided so that a
// position falling exactly between two pixels is computed exactly and goes to the even one.
float RunX(float s, float n, float left) {
  return s * kPlotWidth / n + left;
}

// Plots sample s on the whole-run view, in the window DrawWholeRun set.
void PlotRunSample(core::State& state, Graphics& g, float s) {
  const int index = SeriesIndex(s);
  if (index < 0) return;
  const float x = RunX(s, RunLength(state), kPlotLeft);
  const float y = TempToY(state, state.TempSeries[index] / 100);
  const int c = LineColour(state);
  if (s == 0) {
    g.SetPoint({x, y}, c);
  } else {
    const float px = state.PrevRunX;
    const float py = state.PrevRunY;
    g.DrawLine({px, py}, {x, y}, c);
    g.DrawLine({px, py - kThick}, {x, y - kThick}, c);
  }
  state.PrevRunX = x;
  state.PrevRunY = y;
}

struct RunSteps {
  int below;  // the row applies to a newest index below this
  int grid;
  int label;
};
constexpr RunSteps kRunSteps[] = {{31, 2, 5},    {61, 5, 10},    {121, 5, 20},    {181, 10, 30},
                                  {310, 20, 60}, {610, 30, 100}, {1010, 60, 200}, {2010, 200, 500}};
constexpr RunSteps kLongRunSteps = {0, 500, 1000};

struct RunStride {
  int up_to;  // the stride applies to a newest index up to this
  int stride;
};
constexpr RunStride kRunStrides[] = {{330, 1},  {660, 2},  {1000, 3},
                                     {1330, 4}, {1660, 4}, {2000, 5}};
constexpr int kLongRunStride = 6;

}  // namespace

void ClearChart(core::State&, Graphics& g) {
  SetChartWindow(g);
  g.FillBox({0, 0}, {kFrameLast, kFrameLast}, 0);
}

void DrawChartFrame(core::State& state, Graphics& g) {
  SetChartWindow(g);
  DrawTemperatureGrid(state, g);
  for (int i = 0; i <= kPageSamples; i += kPageGridStep) {
    const float x = static_cast<float>(i) * kPageStep + kPlotLeft;
    g.DrawLine({x, kPlotTop}, {x, kPlotBottom}, state.GrphMemori);
  }
  TimeLabelRow labels;
  for (int i = 0; i <= kPageSamples; i += kPageLabelStep) {
    labels.Draw(state, g, static_cast<float>(i) * kPageStep + kTimeLabelLeft,
                static_cast<float>(i) + state.ChartOrigin);
  }
}

void RedrawChart(core::State& state, Graphics& g) {
  RedrawPageThrough(state, g, core::RecordedSamples(state) - 1);
}

bool RecordSample(core::State& state, Graphics& g, float t) {
  if (core::SeriesFull(state)) return false;
  const int index = core::RecordedSamples(state);
  const float s = static_cast<float>(index);
  state.TempSeries[index] = t * 100;
  // A redraw here already includes the new sample.
  if (state.ScaleMax != state.ShownMax) {
    state.ShownMax = state.ScaleMax;
    RedrawPageThrough(state, g, index);
  }
  if (state.ScaleMin != state.ShownMin) {
    state.ShownMin = state.ScaleMin;
    RedrawPageThrough(state, g, index);
  }
  if (s - state.ChartOrigin >= kPageSamples) {
    state.ChartOrigin = s;
    DrawChartFrame(state, g);
  }
  PlotSample(state, g, s);
  state.SampleCount = s + 1;
  return true;
}

bool StoreSample(core::State& state, float t) {
  if (core::SeriesFull(state)) return false;
  const int index = core::RecordedSamples(state);
  const float s = static_cast<float>(index);
  state.TempSeries[index] = t * 100;
  // The redraw that shows it draws the page at the scale of now.
  state.ShownMax = state.ScaleMax;
  state.ShownMin = state.ScaleMin;
  if (s - state.ChartOrigin >= kPageSamples) state.ChartOrigin = s;
  state.SampleCount = s + 1;
  return true;
}

void DrawWholeRun(core::State& state, Graphics& g) {
  SetChartWindow(g);
  DrawTemperatureGrid(state, g);

  const int newest = NewestIndex(state);
  RunSteps steps = kLongRunSteps;
  for (const RunSteps& row : kRunSteps) {
    if (newest < row.below) {
      steps = row;
      break;
    }
  }
  const float n = RunLength(state);
  for (int i = 0; static_cast<float>(i) <= n; i += steps.grid) {
    const float x = RunX(static_cast<float>(i), n, kPlotLeft);
    g.DrawLine({x, kPlotTop}, {x, kPlotBottom}, state.GrphMemori);
  }
  TimeLabelRow labels;
  for (int i = 0; static_cast<float>(i) <= n; i += steps.label) {
    labels.Draw(state, g, RunX(static_cast<float>(i), n, kTimeLabelLeft), static_cast<float>(i));
  }

  if (core::RecordedSamples(state) == 0) return;
  int stride = kLongRunStride;
  for (const RunStride& row : kRunStrides) {
    if (newest <= row.up_to) {
      stride = row.stride;
      break;
    }
  }
  for (int s = 0; s <= newest; s += stride) PlotRunSample(state, g, static_cast<float>(s));
}

}  // namespace display
