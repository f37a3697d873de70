// SPDX-License-Identifier: GPL-2.0-or-later
// Runs every benchmark, then prints the table of docs/performance.md: each figure beside
// the reference it is measured against in the same run, and their ratio; then the peak
// memory of the program over a full recording.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Shows the aggregates of each benchmark, and keeps for the table the fastest of its
// repetitions: on a machine shared with other work, a repetition is only ever slowed down,
// so the fastest says best what the code itself costs.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;  // the aggregates, or the one run of a benchmark run once
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1) shown.push_back(run);
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      // Nanoseconds per item where a benchmark counts items (the wake-ups of one loop run,
      // say), else real time per iteration.
      const auto items = run.counters.find("items_per_second");
      const double ns =
          items != run.counters.end() && items->second.value > 0
              ? 1e9 / items->second.value
              : run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
      const auto [at, first] = seconds.try_emplace(run.run_name.str(), ns);
      if (!first && ns < at->second) at->second = ns;
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }
  std::map<std::string, double> seconds;  // name -> ns per iteration or item
};

struct Row {
  const char* name;
  const char* what;
  const char* reference;  // a benchmark name, or nullptr for `fixed_ns`
  const char* reference_what;
  double fixed_ns = 0;
};

std::string Format(double ns) {
  char buf[32];
  if (ns >= 1e6) {
    std::snprintf(buf, sizeof buf, "%.2f ms", ns / 1e6);
  } else if (ns >= 1e3) {
    std::snprintf(buf, sizeof buf, "%.1f us", ns / 1e3);
  } else {
    std::snprintf(buf, sizeof buf, "%.0f ns", ns);
  }
  return buf;
}

// Peak resident memory of `ondokei` over a full recording of 10001 samples, in KiB.
long PeakMemoryKiB() {
  const std::string dir = ONDOKEI_BINARY_DIR;
  const std::string script = dir + "/bench_full_series.script";
  std::ofstream(script) << "wait 1000\nclick Pirun.Start\nwait 5000000\n";
  std::string binary = dir + "/app/ondokei";
  std::vector<std::string> args = {binary, "--headless", "--sim=heating", "--script", script};
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CollectingReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  // Measured first: the child's peak counts the memory it shares with this process until
  // it starts the program, which the benchmarks' windows would inflate.
  const long peak = PeakMemoryKiB();
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const Row rows[] = {
      {"BM_Composite", "composite a full frame", "BM_CopyFrame", "copy one RGB frame"},
      {"BM_CompositeAfterReading", "composite the frame after one reading", "BM_CopyFrame",
       "copy one RGB frame"},
      {"BM_PresentReading/1920/1080", "present the frame after one reading at 1920 x 1080",
       "BM_PresentReading/640/400", "the same at 640 x 400"},
      {"BM_PresentWhole/1920/1080", "present a whole new frame at 1920 x 1080",
       "BM_PresentWhole/640/400", "the same at 640 x 400"},
      {"BM_FillBoxWholeViewport", "FillBox over a 400 x 400 viewport", "BM_CopyFrame",
       "copy one RGB frame"},
      {"BM_DrawLineLongDiagonal", "DrawLine across the chart", "BM_CopyFrame",
       "copy one RGB frame"},
      {"BM_PaintRegionBulb", "PaintRegion of the bulb", "BM_CopyFrame", "copy one RGB frame"},
      {"BM_DrawNumberThreeDigits", "DrawNumber of 105", "BM_CopyFrame", "copy one RGB frame"},
      {"BM_DrawWholeRunFullSeries", "DrawWholeRun of 10001 samples", "BM_CopyFrame",
       "copy one RGB frame"},
      {"BM_RedrawChartFullPage", "RedrawChart of a 300-sample page", "BM_CopyFrame",
       "copy one RGB frame"},
      {"BM_RecordSample", "RecordSample", "BM_CopyFrame", "copy one RGB frame"},
      {"BM_SetLevel", "SetLevel", "BM_CopyFrame", "copy one RGB frame"},
      {"BM_ReadingThroughPseudoTerminal/real_time", "a reading through a pseudo-terminal", nullptr,
       "2 bytes on the wire at 9600 baud", 2 * 10 * 1e9 / 9600},
      {"BM_LiveReadingTick/iterations:10/manual_time", "one live reading of the whole program",
       "BM_IdleWakeUp", "an empty event-loop wake-up"},
  };
  std::printf("\n| figure | time | reference | time | ratio |\n|---|---|---|---|---|\n");
  for (const Row& row : rows) {
    const auto figure = reporter.seconds.find(row.name);
    if (figure == reporter.seconds.end()) continue;
    double reference = row.fixed_ns;
    if (row.reference != nullptr) {
      const auto it = reporter.seconds.find(row.reference);
      if (it == reporter.seconds.end()) continue;
      reference = it->second;
    }
    std::printf("| %s | %s | %s | %s | %.2f |\n", row.what, Format(figure->second).c_str(),
                row.reference_what, Format(reference).c_str(), figure->second / reference);
  }
  const auto startup = reporter.seconds.find("BM_StartUpToFirstFrame/manual_time");
  if (startup != reporter.seconds.end()) {
    std::printf("\nstart-up to the first frame (headless, simulated box): %s\n",
                Format(startup->second).c_str());
  }
  if (peak > 0) {
    std::printf("peak memory over a full recording of 10001 samples: %.1f MiB\n",
                static_cast<double>(peak) / 1024.0);
  }
  return 0;
}
