// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The time-series chart on the graphics plane from x 100 to x 500, in two views:
// - the paging chart, used while recording: sample s stands at
//   x = (s - ChartOrigin) * 1.1 + 50, 300 samples to a page;
// - the whole-run view, used when recording is stopped: every recorded sample squeezed
//   into x 50..380, sample s at x = s / N * 330 + 50.
// Chart coordinates are one world unit per pixel, y downward, x counted from screen x 100.
// Both views share a frame and a temperature grid whose heights come from TempToY, so a
// temperature stands at the same height as on the gauge. Time labels show a sample index
// halved: seconds at two samples a second. A time label that would overlap the label drawn
// before it, or would not fit whole inside the frame, is left out; its time line stays.
//
// Only the recorded samples (core/series.h) are ever drawn; once the series is full,
// RecordSample refuses further samples.

#include "core/series.h"
#include "core/state.h"
#include "display/graphics.h"

namespace display {

// Blanks the chart area in colour 0.
void ClearChart(core::State& state, Graphics& g);
// An empty page of the paging chart: frame, temperature grid, time lines every 20 samples
// and time labels every 60, counted from ChartOrigin.
void DrawChartFrame(core::State& state, Graphics& g);
// The current page again: DrawChartFrame, then every recorded sample from ChartOrigin on.
void RedrawChart(core::State& state, Graphics& g);
// The whole run: frame, temperature grid, time lines and labels for the run's length, and
// every recorded sample or every few (a stride of 1 to 6 by the run's length).
void DrawWholeRun(core::State& state, Graphics& g);
// Records temperature t as the next sample and plots it: the page is redrawn first when the
// scale changed since it was drawn, and a new page is started every 300 samples.
// Returns false, and does nothing, when the series is full.
bool RecordSample(core::State& state, Graphics& g, float t);
// Records temperature t as RecordSample does, on a chart that is not shown (a box covers
// it): nothing is drawn; the next RedrawChart shows the sample on its page.
bool StoreSample(core::State& state, float t);

}  // namespace display
