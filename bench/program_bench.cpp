// SPDX-License-Identifier: GPL-2.0-or-later
// The whole program on the virtual clock with the simulated box: start-up to the first
// frame, and the cost of one live reading while it waits (the work of every Timer1 tick:
// a reading from the box, the value text, the gauge, the frame).

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/options.h"
#include "app/program.h"
#include "host/headless/headless_front_end.h"
#include "host/headless/script.h"

namespace {

// Runs the program until the script `wait ms` has passed; returns the real seconds taken.
double RunFor(int64_t ms) {
  app::Options options;
  options.sim = true;
  platform::VirtualClock clock;
  std::unique_ptr<host::HeadlessFrontEnd> front_end;
  app::ProgramParts parts;
  parts.front_end = [&](app::FrontEndNeeds needs) -> machine::FrontEnd& {
    front_end = std::make_unique<host::HeadlessFrontEnd>(
        *host::ParseScript("wait " + std::to_string(ms) + "\n"), clock, needs.controls,
        needs.requests, host::HeadlessFrontEnd::Frames::kEvery, nullptr);
    return *front_end;
  };
  const auto start = std::chrono::steady_clock::now();
  app::Program program(options, clock, parts, {std::filesystem::temp_directory_path()});
  program.Run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_StartUpToFirstFrame(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(RunFor(0));
}
BENCHMARK(BM_StartUpToFirstFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One live reading: the difference between a run of 100 s of the clock and a bare start,
// divided by the Timer1 ticks in 100 s (a tick every 11 / 56.4 s).
void BM_LiveReadingTick(benchmark::State& state) {
  constexpr int64_t kMillis = 100'000;
  const double ticks = static_cast<double>(kMillis) * 56.4 / 11 / 1000;
  for (auto _ : state) {
    const double bare = RunFor(0);
    const double full = RunFor(kMillis);
    state.SetIterationTime(std::max(full - bare, 0.0) / ticks);
  }
}
// Each iteration runs the program twice, so a fixed count keeps the run short.
BENCHMARK(BM_LiveReadingTick)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(10);

}  // namespace
