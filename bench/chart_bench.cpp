// SPDX-License-Identifier: GPL-2.0-or-later
// The gauge and the chart: the whole-run view of a full series, a redraw of a full page,
// one recorded sample and one live reading. A sample arrives every 500 ms and a reading
// every 200 ms; these figures show how much of that the drawing takes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "core/state.h"
#include "display/chart.h"
#include "display/gauge.h"
#include "display/graphics.h"
#include "machine/graphics_plane.h"

namespace {

struct Scene {
  std::unique_ptr<machine::GraphicsPlane> plane = std::make_unique<machine::GraphicsPlane>();
  std::unique_ptr<core::State> state = std::make_unique<core::State>();
  display::Graphics g{*plane};

  // Default colours and scale, the gauge drawn, `samples` of a warming curve recorded.
  explicit Scene(int samples) {
    core::State& s = *state;
    s.ScaleMax = 100;
    s.ScaleMin = -10;
    s.ShownMax = 100;
    s.ShownMin = -10;
    s.AutoScale = -1;
    s.OndokeiBack = 6;
    s.OndokeiMemori = 7;
    s.OndokeiWaku = 15;
    s.OndokeiGlass = 15;
    s.OndokeiEki = 12;
    s.OndokeiMozi = 15;
    s.GrphBack = 7;
    s.GrphMemori = 1;
    s.GrphWaku = 15;
    display::DrawGauge(s, g);
    for (int i = 0; i < samples; ++i) {
      s.TempSeries[i] =
          100 * std::nearbyint(15 + 45 * (1 - std::exp(-static_cast<float>(i) / 1500.0f)));
    }
    s.SampleCount = static_cast<float>(samples);
  }
};

void BM_DrawWholeRunFullSeries(benchmark::State& bench) {
  Scene scene(core::kSeriesSize);
  for (auto _ : bench) {
    display::DrawWholeRun(*scene.state, scene.g);
    benchmark::DoNotOptimize(scene.plane->pixels.data());
  }
}
BENCHMARK(BM_DrawWholeRunFullSeries);

void BM_RedrawChartFullPage(benchmark::State& bench) {
  Scene scene(300);
  for (auto _ : bench) {
    display::RedrawChart(*scene.state, scene.g);
    benchmark::DoNotOptimize(scene.plane->pixels.data());
  }
}
BENCHMARK(BM_RedrawChartFullPage);

// One sample in the middle of a page, without a redraw or a new page.
void BM_RecordSample(benchmark::State& bench) {
  Scene scene(150);
  display::RedrawChart(*scene.state, scene.g);
  float t = 20;
  for (auto _ : bench) {
    scene.state->SampleCount = 150;
    display::RecordSample(*scene.state, scene.g, t);
    t = t == 20 ? 21 : 20;
  }
}
BENCHMARK(BM_RecordSample);

// One live reading that moves the liquid by a few degrees, without widening the scale.
void BM_SetLevel(benchmark::State& bench) {
  Scene scene(0);
  float t = 20;
  for (auto _ : bench) {
    display::SetLevel(*scene.state, scene.g, t);
    t = t == 20 ? 25 : 20;
  }
}
BENCHMARK(BM_SetLevel);

}  // namespace
