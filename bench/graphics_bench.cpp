// SPDX-License-Identifier: GPL-2.0-or-later
// The drawing operations against the cost of copying one composited frame, the work a
// front end does for every change it shows.
#include <benchmark/benchmark.h>

#include <memory>

#include "display/graphics.h"
#include "machine/graphics_plane.h"

namespace {

struct Chart {
  std::unique_ptr<machine::GraphicsPlane> plane = std::make_unique<machine::GraphicsPlane>();
  display::Graphics g{*plane};
  Chart() {
    g.SetViewport(100, 0, 500, 399);
    g.SetWorldWindow(0, 0, 400, 399);
  }
};

// The reference, a plain copy of one frame, is BM_CopyFrame in compositor_bench.cpp.

void BM_FillBoxWholeViewport(benchmark::State& state) {
  Chart c;
  int colour = 0;
  for (auto _ : state) {
    c.g.FillBox({0, 0}, {399, 399}, colour++);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillBoxWholeViewport);

void BM_DrawLineLongDiagonal(benchmark::State& state) {
  Chart c;
  for (auto _ : state) {
    c.g.DrawLine({0, 0}, {400, 399}, 14);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawLineLongDiagonal);

void BM_PaintRegionBulb(benchmark::State& state) {
  Chart c;
  c.g.SetViewport(0, 0, 100, 399);
  c.g.SetWorldWindow(0, 0, 100, 399);
  c.g.DrawCircle({40, 370}, 8, 1);
  int colour = 2;
  for (auto _ : state) {
    c.g.PaintRegion({40, 370}, colour, 1);
    colour = colour == 2 ? 4 : 2;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PaintRegionBulb);

void BM_DrawNumberThreeDigits(benchmark::State& state) {
  Chart c;
  for (auto _ : state) {
    c.g.SetPoint({3, 200}, 0);
    display::DrawNumber(c.g, 105, 15);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawNumberThreeDigits);

}  // namespace
