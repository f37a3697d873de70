// SPDX-License-Identifier: GPL-2.0-or-later
// The run's events through the whole program headless: each recorded sample is one event
// carrying its row, and a run's start, reset, continuation and end come in the order they
// happen; the run store writes just what the events carry.

#include "records/run_events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "records/run_file.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Kind = records::RunEvent::Kind;

// Keeps every event as it came; the kept run's rows of a continuation by value.
struct Heard {
  Kind kind;
  int index;
  records::RunRow row;
  std::string line;
  std::vector<records::RunRow> rows;
};
class EventLog final : public records::RunObserver {
 public:
  void OnRunEvent(const records::RunEvent& event) override {
    heard.push_back({event.kind, event.index, event.row, event.line,
                     std::vector<records::RunRow>(event.rows.begin(), event.rows.end())});
  }
  std::vector<Heard> heard;
};

std::vector<Kind> Kinds(const std::vector<Heard>& heard) {
  std::vector<Kind> kinds;
  kinds.reserve(heard.size());
  for (const Heard& h : heard) kinds.push_back(h.kind);
  return kinds;
}

// The text of a run's file made from the events from `from` on: the kept run's rows of a
// continuation, then each sample's line.
std::string FileFromEvents(const std::vector<Heard>& heard, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to; ++i) {
    if (heard[i].kind == Kind::kStarted) text = std::string(records::kRunHeader) + "\n";
    if (heard[i].kind == Kind::kContinued) text = records::RunText(heard[i].rows);
    if (heard[i].kind == Kind::kSample) text += heard[i].line;
  }
  return text;
}

// Two samples, a reset, one sample of a new run, a kept run dropped onto the stopped window
// and two samples after it, then the end: the events in that order, the indices counting
// on from the kept rows, each line its row's, and each file just what the events carry.
TEST(RunEventsTest, StartSamplesResetContinueAndEndInOrder) {
  support::TempFolder temp;
  const fs::path runs = temp.path() / "runs";
  const fs::path kept = temp.path() / "kept.csv";
  std::ofstream(kept) << records::kRunHeader << "\n"
                      << "0,2026-12-20T08:00:00,0.0,18.00\n1,2026-12-20T08:00:01,0.5,18.25\n";
  EventLog log;
  support::RunHooks hooks;
  hooks.clock_start = support::LocalMoment(2026, 12, 20, 9, 15, 0);
  hooks.run_observer = &log;
  hooks.capture_errors = true;
  support::ProgramRun run(
      "wait 400\nclick Pirun.Start\nwait 1100\nclick Pirun.Start\n"
      "click Pirun.DataReset\nclick MsgBox.Yes\n"
      "click Pirun.Start\nwait 600\nclick Pirun.Start\n"
      "drop " +
          kept.string() +
          "\n"
          "click Pirun.Start\nwait 1100\nclick Pirun.Start\n"
          "click Pirun.Owari\nclick MsgBox.Yes\n",
      {"--sim=heating", "--save-dir=" + runs.string()}, {}, hooks);
  ASSERT_EQ(run.exit_code, 0);

  const std::vector<Kind> want = {Kind::kStarted, Kind::kSample, Kind::kSample,    Kind::kReset,
                                  Kind::kStarted, Kind::kSample, Kind::kContinued, Kind::kSample,
                                  Kind::kSample,  Kind::kEnded};
  ASSERT_EQ(Kinds(log.heard), want);
  const int indices[] = {0, 0, 1, 0, 0, 0, 0, 2, 3, 0};
  for (size_t i = 0; i < log.heard.size(); ++i) {
    const Heard& h = log.heard[i];
    if (h.kind != Kind::kSample) continue;
    EXPECT_EQ(h.index, indices[i]) << "event " << i;
    EXPECT_EQ(h.line, records::RunLine(h.index, h.row)) << "event " << i;
  }
  // A start carries its first sample's row.
  EXPECT_EQ(log.heard[0].row, log.heard[1].row);
  EXPECT_EQ(log.heard[4].row, log.heard[5].row);
  // The continuation carries the kept rows; the samples after it are the window's values,
  // their seconds on from the last kept row.
  ASSERT_EQ(log.heard[6].rows.size(), 2u);
  EXPECT_EQ(log.heard[6].rows[1].hundredths, 1825);
  for (size_t i : {7u, 8u}) {
    EXPECT_EQ(static_cast<float>(log.heard[i].row.hundredths),
              run.final_state->TempSeries[static_cast<size_t>(log.heard[i].index)])
        << "event " << i;
    EXPECT_GT(log.heard[i].row.tenths, log.heard[6].rows[1].tenths) << "event " << i;
  }
  EXPECT_EQ(log.heard[8].row.tenths, log.heard[7].row.tenths + 5);

  // The files hold what the events carried: the first run, the run after the reset, and
  // the kept run going on in a file of its own.
  const auto file = [&](const char* name) { return support::ReadFile(runs / name); };
  EXPECT_EQ(file("20261220-091500.csv"), FileFromEvents(log.heard, 0, 3));
  EXPECT_EQ(file("20261220-091501.csv"), FileFromEvents(log.heard, 4, 6));
  EXPECT_EQ(file("20261220-080000.csv"), FileFromEvents(log.heard, 6, 9));
}

}  // namespace
