#include "display/chart.h"

#include <cmath>

#include "display/gauge.h"
#include "display/stroke_font.h"

namespace display {

namespace {

constexpr int kPageSamples = 300;
constexpr float kPageStep = 1.1f;  // pixels per sample on the paging chart
constexpr float kPlotLeft = 50;
constexpr float kPlotWidth = 330;
constexpr float kPlotTop = 20;
constexpr float kPlotBottom = 350;
constexpr float kTimeLabelY = 360;
constexpr int kInsideRight = 398;  // the last column inside the frame
constexpr float kThick = 0.8f;     // offset of the extra strokes that thicken the data line

void SetChartWindow(Graphics& g) {
  g.SetViewport(100, 0, 500, 399);
  g.SetWorldWindow(0, 0, 400, 399);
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
  g.DrawBox({0, 0}, {399, 399}, state.GrphWaku);
  g.FillBox({1, 1}, {398, 398}, state.GrphBack);
  for (const ScaleMark& mark : ScaleMarks(state)) {
    g.DrawLine({kPlotLeft, mark.y}, {kPlotLeft + kPlotWidth, mark.y}, state.GrphMemori);
    if (!mark.labelled) continue;
    g.SetPoint({3, mark.y}, state.GrphBack);
    DrawNumber(g, mark.t, state.GrphTateMozi);
  }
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
  const int count = RecordedSamples(state);
  return count > 0 ? count - 1 : 0;
}

float RunLength(const core::State& state) {
  const int newest = NewestIndex(state);
  return static_cast<float>(newest < 10 ? 10 : newest);
}

// The whole-run x of sample s: s / n * 330 + 50, multiplied before it is divided so that a
// position falling exactly between two pixels is computed exactly and goes to the even one.
float RunX(float s, float n, float left) {
  return s * kPlotWidth / n + left;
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

int RecordedSamples(const core::State& state) {
  const float count = state.SampleCount;
  if (!(count > 0)) return 0;
  if (count >= static_cast<float>(core::kSeriesSize)) return core::kSeriesSize;
  return static_cast<int>(std::nearbyint(count));
}

bool SeriesFull(const core::State& state) {
  return RecordedSamples(state) >= core::kSeriesSize;
}

void ClearChart(core::State&, Graphics& g) {
  SetChartWindow(g);
  g.FillBox({0, 0}, {399, 399}, 0);
}

void DrawChartFrame(core::State& state, Graphics& g) {
  SetChartWindow(g);
  DrawTemperatureGrid(state, g);
  for (int i = 0; i <= kPageSamples; i += 20) {
    const float x = static_cast<float>(i) * kPageStep + kPlotLeft;
    g.DrawLine({x, kPlotTop}, {x, kPlotBottom}, state.GrphMemori);
  }
  TimeLabelRow labels;
  for (int i = 0; i <= kPageSamples; i += 60) {
    labels.Draw(state, g, static_cast<float>(i) * kPageStep + 29,
                static_cast<float>(i) + state.ChartOrigin);
  }
}

void PlotSample(core::State& state, Graphics& g, float s) {
  const int index = SeriesIndex(s);
  if (index < 0) return;
  SetChartWindow(g);
  const float x = (s - state.ChartOrigin) * kPageStep + kPlotLeft;
  const float y = TempToY(state, state.TempSeries[index] / 100);
  const int c = state.OndokeiEki;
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

void RedrawChart(core::State& state, Graphics& g) {
  RedrawPageThrough(state, g, RecordedSamples(state) - 1);
}

bool RecordSample(core::State& state, Graphics& g, float t) {
  if (SeriesFull(state)) return false;
  const int index = RecordedSamples(state);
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
    labels.Draw(state, g, RunX(static_cast<float>(i), n, 29), static_cast<float>(i));
  }

  if (RecordedSamples(state) == 0) return;
  int stride = kLongRunStride;
  for (const RunStride& row : kRunStrides) {
    if (newest <= row.up_to) {
      stride = row.stride;
      break;
    }
  }
  for (int s = 0; s <= newest; s += stride) PlotRunSample(state, g, static_cast<float>(s));
}

void PlotRunSample(core::State& state, Graphics& g, float s) {
  const int index = SeriesIndex(s);
  if (index < 0) return;
  const float x = RunX(s, RunLength(state), kPlotLeft);
  const float y = TempToY(state, state.TempSeries[index] / 100);
  const int c = state.OndokeiEki;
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

}  // namespace display
