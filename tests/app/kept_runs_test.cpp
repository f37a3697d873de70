// SPDX-License-Identifier: GPL-2.0-or-later
// Runs kept on disk, through the whole program headless: every run a file written as it is
// recorded, a failing folder shown and survived, a kept run opened again and continued,
// and files that are not runs refused.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/sensor_tables.h"
#include "machine/graphics_plane.h"
#include "records/run_store.h"
#include "sim/scenario.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using support::ProgramRun;
using support::RunHooks;

std::time_t Local(int hour, int minute, int second) {
  return support::LocalMoment(2026, 12, 20, hour, minute, second);
}

std::vector<std::string> Files(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
    if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class KeptRunsTest : public ::testing::Test {
 protected:
  RunHooks Hooks(std::time_t start) {
    RunHooks hooks;
    hooks.clock_start = start;
    hooks.capture_errors = true;
    return hooks;
  }

  support::TempFolder folder_;
  const fs::path temp_ = folder_.path();
};

// A run with a pause (stop, wait, start) and a reset: two files, each line as the sample
// was recorded, the pause a gap in the seconds. Timer2's 500 ms are 28 ticks of 56.4 Hz,
// 496.45 ms: the first run's samples come at 0.896, 1.393, 1.889, 2.386 s of the clock
// (the start at 0.4 s), after the pause at 5.896 and 6.393 s.
TEST_F(KeptRunsTest, EveryRunIsAFileWithItsPause) {
  const fs::path runs = temp_ / "runs";
  std::string seen_mid_run;
  RunHooks hooks = Hooks(Local(9, 15, 0));
  hooks.at_state = [&](const std::string& name) {
    if (name == "mid") seen_mid_run = support::ReadFile(runs / "20261220-091500.csv");
  };
  ProgramRun run(
      "wait 400\nclick Pirun.Start\nwait 2000\nclick Pirun.Start\nwait 3000\n"
      "click Pirun.Start\nwait 600\nstate mid\nwait 400\nclick Pirun.Start\n"
      "click Pirun.DataReset\nclick MsgBox.Yes\nstate reset\n"
      "wait 4100\nclick Pirun.Start\nwait 1000\nclick Pirun.Owari\nclick MsgBox.Yes\n",
      {"--sim=heating", "--save-dir=" + runs.string()}, {}, hooks);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(Files(runs), (std::vector<std::string>{"20261220-091500.csv", "20261220-091510.csv"}));
  const std::string header = std::string(records::kRunHeader) + "\n";
  const std::string lines[] = {
      "0,2026-12-20T09:15:00,0.0,20.00\n", "1,2026-12-20T09:15:01,0.5,20.00\n",
      "2,2026-12-20T09:15:01,1.0,21.00\n", "3,2026-12-20T09:15:02,1.5,21.00\n",
      "4,2026-12-20T09:15:05,5.0,22.00\n", "5,2026-12-20T09:15:06,5.5,22.00\n"};
  std::string first = header;
  for (const std::string& line : lines) first += line;
  EXPECT_EQ(support::ReadFile(runs / "20261220-091500.csv"), first);
  // Flushed as recorded: at the state, the file held the five samples recorded by then.
  EXPECT_EQ(run.State("mid").Num("SampleCount"), 5);
  EXPECT_EQ(seen_mid_run, first.substr(0, first.size() - lines[5].size()));
  EXPECT_EQ(run.State("mid").Str("RunFile"), (runs / "20261220-091500.csv").string());
  EXPECT_EQ(run.State("mid").Str("SaveError"), "");
  EXPECT_EQ(run.State("reset").Str("RunFile"), "");  // no file before the first sample
  EXPECT_EQ(support::ReadFile(runs / "20261220-091510.csv"),
            header + "0,2026-12-20T09:15:10,0.0,24.00\n1,2026-12-20T09:15:11,0.5,24.00\n");
  EXPECT_EQ(run.final_state->TempSeries[0], 2400);
  EXPECT_EQ(Count(run.errors, "the run is saved in "), 2u) << run.errors;
}

// A headless run keeps nothing without --save-dir, and --no-save keeps nothing in the
// window either; the window keeps its runs in $XDG_DATA_HOME/ondokei/runs by default.
TEST_F(KeptRunsTest, NothingIsWrittenWithoutAFolder) {
  const fs::path data = temp_ / "data";
  const char* old_data = std::getenv("XDG_DATA_HOME");
  const std::string saved_data = old_data != nullptr ? old_data : "";
  ASSERT_EQ(setenv("XDG_DATA_HOME", data.c_str(), 1), 0);
  const std::string script = "click Pirun.Start\nwait 1100\nclick Pirun.Start\n";
  {
    ProgramRun headless(script, {"--sim"}, {}, Hooks(Local(9, 15, 0)));
    EXPECT_EQ(headless.final_state->SampleCount, 2);
    RunHooks window = Hooks(Local(9, 15, 0));
    window.as_window = true;
    ProgramRun no_save(script, {"--sim", "--no-save"}, {}, window);
    EXPECT_EQ(no_save.final_state->SampleCount, 2);
    EXPECT_FALSE(fs::exists(data));
    ProgramRun kept(script, {"--sim"}, {}, window);
    EXPECT_EQ(Files(data), (std::vector<std::string>{"ondokei/runs/20261220-091500.csv"}));
    EXPECT_NE(kept.errors.find("runs are kept in " + (data / "ondokei" / "runs").string()),
              std::string::npos)
        << kept.errors;
  }
  if (old_data != nullptr) {
    setenv("XDG_DATA_HOME", saved_data.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

// The runs folder cannot be made (a file stands in its path): the teacher's message with the
// 保存× mark says so once, beside the picture (which stays as drawn), standard error too, and
// the recording goes on. Once the folder is there, the whole run is saved and that is said.
TEST_F(KeptRunsTest, AFailingFolderIsMarkedAndTheRecordingGoesOn) {
  const fs::path blocker = temp_ / "blocker";
  std::ofstream(blocker) << "not a folder\n";
  RunHooks hooks = Hooks(Local(9, 15, 0));
  // The folder is made only at the first sample; later it is only looked for.
  hooks.at_state = [&](const std::string& name) {
    if (name != "failing") return;
    fs::remove(blocker);
    fs::create_directories(blocker / "runs");
  };
  ProgramRun run(
      "click Pirun.Start\nwait 2100\nstate failing\nscreenshot failing\n"
      "wait 500\nstate saved\nscreenshot saved\n",
      {"--sim", "--save-dir=" + (blocker / "runs").string()}, {}, hooks);
  ASSERT_EQ(run.exit_code, 0);
  const auto& failing = run.State("failing");
  EXPECT_EQ(failing.Num("SampleCount"), 4);
  EXPECT_NE(failing.Str("SaveError").find((blocker / "runs").string()), std::string::npos)
      << failing.Str("SaveError");
  EXPECT_EQ(Count(run.errors, "cannot save the run in " + (blocker / "runs").string()), 1u)
      << run.errors;
  EXPECT_NE(run.errors.find("the run is saved again, in "), std::string::npos) << run.errors;

  // The message, not the picture: the gauge's corner below the bulb, where the old mark
  // stood, shows its background.
  const std::vector<std::string> said = failing.Strings("HostMessages");
  ASSERT_FALSE(said.empty());
  EXPECT_TRUE(said.back().starts_with("保存×")) << said.back();
  EXPECT_NE(said.back().find((blocker / "runs").string()), std::string::npos) << said.back();
  EXPECT_EQ(std::count(said.begin(), said.end(), said.back()), 1);
  const auto& marked = run.Shot("failing");
  for (int y = 384; y < machine::kPlaneHeight - 1; ++y) {
    for (int x = 1; x < 48; ++x) ASSERT_EQ(marked.At(x, y), marked.At(1, 370)) << x << "," << y;
  }

  const auto& saved = run.State("saved");
  EXPECT_EQ(saved.Str("SaveError"), "");
  EXPECT_TRUE(saved.Strings("HostMessages").back().starts_with("また保存できるようになりました"))
      << saved.Strings("HostMessages").back();
  EXPECT_EQ(saved.Num("SampleCount"), 5);
  const auto kept = records::ParseRun(support::ReadFile(saved.Str("RunFile")));
  ASSERT_TRUE(kept.ok()) << kept.error();
  EXPECT_EQ(kept->size(), 5u);
}

// A run opened again looks as it did when it was recorded and stopped; a start goes on
// after its samples in a new file that begins with them, and the opened file stays as it
// was. The scenario warms and then holds still, so the live reading at both screenshots
// is the same.
TEST_F(KeptRunsTest, AnOpenedRunLooksAsRecordedAndGoesOnInANewFile) {
  const fs::path runs = temp_ / "runs";
  const fs::path scenario = temp_ / "warming.txt";
  std::ofstream(scenario) << "0 120\n6 140\n";
  const std::vector<std::string> args = {"--sim=" + scenario.string(),
                                         "--save-dir=" + runs.string()};
  ProgramRun live(
      "wait 400\nclick Pirun.Start\nwait 7600\nclick Pirun.Start\nwait 1000\n"
      "screenshot stopped\nstate stopped\n",
      args, {}, Hooks(Local(9, 15, 0)));
  const fs::path file = runs / "20261220-091500.csv";
  const std::string recorded = support::ReadFile(file);
  const int n = static_cast<int>(live.State("stopped").Num("SampleCount"));
  ASSERT_GT(n, 10);

  std::vector<std::string> open_args = args;
  open_args.push_back("--open=" + file.string());
  ProgramRun opened(
      "state opened\nwait 9000\nscreenshot opened\nclick Pirun.Start\nwait 1000\n"
      "click Pirun.Start\nstate continued\n",
      open_args, {}, Hooks(Local(9, 30, 0)));
  ASSERT_EQ(opened.exit_code, 0);
  const auto& at_open = opened.State("opened");
  EXPECT_EQ(at_open.Num("SampleCount"), n);
  EXPECT_EQ(at_open.Str("Pirun.Start.Caption"), "スタート");
  EXPECT_TRUE(at_open.Bool("Pirun.DataReset.Visible"));
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(at_open.state->TempSeries[i], live.State("stopped").state->TempSeries[i]) << i;
  }
  const auto& a = live.Shot("stopped");
  const auto& b = opened.Shot("opened");
  int differing = 0;
  for (int y = 0; y < machine::kPlaneHeight; ++y) {
    for (int x = 0; x < machine::kPlaneWidth; ++x) differing += a.At(x, y) != b.At(x, y);
  }
  EXPECT_EQ(differing, 0) << "the opened run does not look as the run did when stopped";

  const int continued = static_cast<int>(opened.State("continued").Num("SampleCount"));
  EXPECT_EQ(continued, n + 2);
  EXPECT_EQ(support::ReadFile(file), recorded);
  const fs::path next = runs / "20261220-091500-2.csv";
  EXPECT_EQ(opened.State("continued").Str("RunFile"), next.string());
  const std::string text = support::ReadFile(next);
  ASSERT_EQ(text.substr(0, recorded.size()), recorded);
  const auto rows = records::ParseRun(text);
  ASSERT_TRUE(rows.ok()) << rows.error();
  ASSERT_EQ(rows->size(), static_cast<size_t>(continued));
  // The first new sample's seconds go on from the last loaded one by the local time
  // between them; the next by the clock.
  const records::RunRow& last = (*rows)[n - 1];
  const records::RunRow& first_new = (*rows)[n];
  EXPECT_EQ(first_new.tenths,
            last.tenths + 10 * (records::MomentOf(first_new.time) - records::MomentOf(last.time)));
  EXPECT_EQ((*rows)[n + 1].tenths, first_new.tenths + 5);
  EXPECT_EQ(records::LocalTimeText(first_new.time), "2026-12-20T09:30:09");
}

// Opening or dropping a run never throws away samples that are in no file: while saving
// fails, or with --no-save, it is refused and said, until a reset lets them go. A headless
// run without a runs folder keeps nothing by design, and is not held back.
TEST_F(KeptRunsTest, ARunThatIsNotSavedIsNeverReplaced) {
  const fs::path good = temp_ / "good.csv";
  std::ofstream(good) << records::kRunHeader << "\n0,2026-12-20T09:15:02,0.0,21.00\n";
  const fs::path blocker = temp_ / "blocker";
  std::ofstream(blocker) << "not a folder\n";
  const std::string script =
      "click Pirun.Start\nwait 2100\nclick Pirun.Start\nstate before\n"
      "drop " +
      good.string() +
      "\nstate dropped\n"
      "click Pirun.DataReset\nclick MsgBox.Yes\n"
      "drop " +
      good.string() + "\nstate after_reset\n";
  const struct {
    const char* name;
    std::vector<std::string> args;
    bool window;
    std::string why;  // empty: not held back
  } cases[] = {
      {"saving failed",
       {"--sim", "--save-dir=" + (blocker / "runs").string()},
       false,
       "saving failed"},
      {"--no-save", {"--sim", "--no-save"}, true, "runs are not kept"},
      {"headless without a folder", {"--sim"}, false, ""},
  };
  for (const auto& c : cases) {
    RunHooks hooks = Hooks(Local(9, 15, 0));
    hooks.as_window = c.window;
    ProgramRun run(script, c.args, {}, hooks);
    ASSERT_EQ(run.exit_code, 0) << c.name;
    const auto& before = run.State("before");
    ASSERT_EQ(before.Num("SampleCount"), 4) << c.name;
    const auto& dropped = run.State("dropped");
    const std::string refusal = "cannot open the run " + good.string() +
                                ": the current run has 4 samples that are not saved (" + c.why +
                                "); reset the run first to let them go";
    if (c.why.empty()) {
      EXPECT_EQ(dropped.Num("SampleCount"), 1) << c.name;
      EXPECT_EQ(run.errors.find("are not saved"), std::string::npos) << c.name << run.errors;
      continue;
    }
    EXPECT_EQ(dropped.Num("SampleCount"), 4) << c.name;
    EXPECT_EQ(dropped.state->TempSeries, before.state->TempSeries) << c.name;
    EXPECT_EQ(dropped.Str("SaveError"), before.Str("SaveError")) << c.name;
    EXPECT_EQ(Count(run.errors, refusal), 1u) << c.name << "\n" << run.errors;
    const std::vector<std::string> shown = dropped.Strings("HostMessages");
    ASSERT_FALSE(shown.empty()) << c.name;
    EXPECT_NE(shown.back().find("4 個のデータが保存されていない"), std::string::npos)
        << c.name << ": " << shown.back();
    EXPECT_EQ(run.State("after_reset").Num("SampleCount"), 1) << c.name;
  }
}

// A kept run that a spreadsheet saved again (here LibreOffice with `;` and decimal commas,
// and a column the teacher added) opens as the run it was.
TEST_F(KeptRunsTest, ARunSavedByASpreadsheetOpens) {
  const std::string file =
      std::string(ONDOKEI_TEST_DATA) + "/spreadsheet_runs/libreoffice_de_semicolon.csv";
  ProgramRun run("state opened\n", {"--sim", "--open=" + file}, {}, Hooks(Local(9, 15, 0)));
  ASSERT_EQ(run.exit_code, 0);
  const auto& opened = run.State("opened");
  ASSERT_EQ(opened.Num("SampleCount"), 3) << run.errors;
  EXPECT_EQ(opened.state->TempSeries[0], 2100);
  EXPECT_EQ(opened.state->TempSeries[1], 2150);
  EXPECT_EQ(opened.state->TempSeries[2], -25);
}

// A kept run opened without a box gets the automatic scale it gets with a box that reads
// the temperature the run ended at, not the settings' whole range.
TEST_F(KeptRunsTest, ARunOpenedWithoutABoxGetsTheAutomaticScale) {
  const fs::path file = temp_ / "run.csv";
  std::ofstream(file) << records::kRunHeader << "\n0,2026-12-20T09:15:02,0.0,21.00\n"
                      << "1,2026-12-20T09:15:03,0.5,54.50\n2,2026-12-20T09:15:03,1.0,25.00\n";
  const fs::path scenario = temp_ / "still.txt";
  std::ofstream(scenario) << "0 " << int{sim::ByteForTemperature(core::BuiltInAirTable(), 25)}
                          << "\n";
  ProgramRun with_box("state opened\n", {"--sim=" + scenario.string(), "--open=" + file.string()},
                      {}, Hooks(Local(9, 15, 0)));
  ProgramRun without("state opened\n",
                     {"--com1=" + (temp_ / "none").string(), "--open=" + file.string()}, {},
                     Hooks(Local(9, 15, 0)));
  const auto& box = with_box.State("opened");
  const auto& none = without.State("opened");
  ASSERT_EQ(none.Num("SampleCount"), 3) << without.errors;
  EXPECT_EQ(none.Num("ScaleMax"), box.Num("ScaleMax"));
  EXPECT_EQ(none.Num("ScaleMin"), box.Num("ScaleMin"));
  EXPECT_EQ(none.Num("ScaleMax"), 60);  // 30 from 25 degrees, widened for 54.5
  EXPECT_EQ(none.Num("ScaleMin"), 20);
}

// A run whose last row was torn by a write that stopped part way opens without that row, and
// the teacher is told which row was left out.
TEST_F(KeptRunsTest, ARunEndingInATornRowOpensWithoutIt) {
  const fs::path file = temp_ / "torn.csv";
  std::ofstream(file) << "sample,time,seconds,celsius\n0,2026-12-20T09:15:02,0.0,21.00\n"
                         "1,2026-12-20T09:15:02,0.5,21.50\n2,2026-12-2";
  ProgramRun run("state opened\n", {"--sim", "--open=" + file.string()}, {},
                 Hooks(Local(9, 15, 0)));
  ASSERT_EQ(run.exit_code, 0);
  const auto& opened = run.State("opened");
  ASSERT_EQ(opened.Num("SampleCount"), 2) << run.errors;
  EXPECT_EQ(opened.state->TempSeries[1], 2150);
  EXPECT_NE(run.errors.find("showing the run " + file.string() +
                            " (2 samples; its last row, row 4, was cut off and is left out)"),
            std::string::npos)
      << run.errors;
  EXPECT_TRUE(opened.Strings("HostMessages")
                  .back()
                  .ends_with("最後の 4 行目は途中で切れていたので、入れていません。"))
      << opened.Strings("HostMessages").back();
}

// A run being kept when the program ended without its quit (here: the runs folder as it
// was in the middle of a recording, as a crash or a power cut leaves it, with a row torn
// half way or not) is shown again at the next start, stopped, and said; a start goes on in
// the same file. Ended by its quit, the program leaves nothing to go on with.
TEST_F(KeptRunsTest, ARunLeftByACrashGoesOnInItsFile) {
  for (const bool torn : {false, true}) {
    SCOPED_TRACE(torn ? "a torn last row" : "whole rows");
    const fs::path runs = temp_ / (torn ? "runs-torn" : "runs");
    const fs::path crashed = temp_ / (torn ? "crashed-torn" : "crashed");
    RunHooks hooks = Hooks(Local(9, 15, 0));
    hooks.at_state = [&](const std::string& name) {
      if (name == "mid") fs::copy(runs, crashed, fs::copy_options::recursive);
    };
    ProgramRun first("wait 400\nclick Pirun.Start\nwait 3000\nstate mid\nwait 1000\n",
                     {"--sim", "--save-dir=" + runs.string()}, {}, hooks);
    ASSERT_EQ(first.exit_code, 0);
    EXPECT_EQ(Files(runs), std::vector<std::string>{"20261220-091500.csv"});  // no note left
    const int kept = static_cast<int>(first.State("mid").Num("SampleCount"));
    ASSERT_GT(kept, 3);
    const fs::path file = crashed / "20261220-091500.csv";
    const std::string before = support::ReadFile(file);
    if (torn) std::ofstream(file, std::ios::app) << kept << ",2026-12-2";

    ProgramRun again("state opened\nclick Pirun.Start\nwait 2000\nclick Pirun.Start\nstate after\n",
                     {"--sim", "--save-dir=" + crashed.string()}, {}, Hooks(Local(9, 20, 0)));
    ASSERT_EQ(again.exit_code, 0) << again.errors;
    const auto& opened = again.State("opened");
    EXPECT_EQ(opened.Num("SampleCount"), kept) << again.errors;
    EXPECT_EQ(opened.Str("Pirun.Start.Caption"), "スタート");
    const std::vector<std::string> said = opened.Strings("HostMessagesShown");
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string& m) {
      return m.find("おんどけいが記録のとちゅうで終わっていました") != std::string::npos;
    }));
    const auto& after = again.State("after");
    EXPECT_GT(after.Num("SampleCount"), kept);
    // The same file, appended: what it held, then the new rows numbered on.
    EXPECT_EQ(Files(crashed), std::vector<std::string>{"20261220-091500.csv"});
    const std::string now = support::ReadFile(file);
    EXPECT_EQ(now.substr(0, before.size()), before);
    EXPECT_EQ(now.substr(before.size(), std::to_string(kept).size() + 1),
              std::to_string(kept) + ",");
    EXPECT_EQ(static_cast<int>(std::count(now.begin(), now.end(), '\n')) - 1,
              static_cast<int>(after.Num("SampleCount")));
  }
}

// Files that are not runs, dropped onto the stopped window, and a good one dropped while
// measuring: each is refused with the file (and the row) named, and the run stays as it
// was.
TEST_F(KeptRunsTest, WhatIsNotARunIsRefusedAndTheRunStays) {
  const std::string header = std::string(records::kRunHeader) + "\n";
  const std::string good = header + "0,2026-12-20T09:15:02,0.0,21.00\n";
  std::string too_long = header;
  for (int i = 0; i <= records::kRunMaxRows; ++i) {
    too_long += std::to_string(i) + ",2026-12-20T09:15:02," + std::to_string(i) + ".0,21.00\n";
  }
  const struct {
    std::string name;
    std::string text;
    std::string said;
  } cases[] = {
      {"header.csv", "a,b,c\n0,2026-12-20T09:15:02,0.0,21.00\n", "row 1: the header has no"},
      {"long.csv", too_long, "row 10003: more than 10001 samples"},
      {"broken.csv", good + "1,2026-12-20T09:15:03,0.5\n",
       "row 3: 3 fields where the header names 4"},
      {"word.csv", good + "1,2026-12-20T09:15:03,0.5,warm\n", "row 3: the celsius are not"},
      {"hot.csv", good + "1,2026-12-20T09:15:03,0.5,9999.99\n",
       "row 3: the celsius are impossible"},
      {"missing.csv", "", "no such file"},
  };
  std::string script = "click Pirun.Start\nwait 2100\nclick Pirun.Start\nstate before\n";
  for (const auto& c : cases) {
    if (!c.text.empty()) std::ofstream(temp_ / c.name) << c.text;
    script += "drop " + (temp_ / c.name).string() + "\nstate " + c.name + "\n";
  }
  std::ofstream(temp_ / "good.csv") << good;
  script += "click Pirun.Start\nwait 600\nstate measuring\ndrop " + (temp_ / "good.csv").string() +
            "\nstate dropped\n";
  ProgramRun run(script, {"--sim"}, {}, Hooks(Local(9, 15, 0)));
  ASSERT_EQ(run.exit_code, 0);
  const auto& before = run.State("before");
  ASSERT_EQ(before.Num("SampleCount"), 4);
  for (const auto& c : cases) {
    const auto& after = run.State(c.name);
    EXPECT_EQ(after.Num("SampleCount"), 4) << c.name;
    EXPECT_EQ(after.state->TempSeries, before.state->TempSeries) << c.name;
    EXPECT_EQ(after.Str("Pirun.Start.Caption"), "スタート") << c.name;
    EXPECT_NE(run.errors.find("cannot open the run " + (temp_ / c.name).string() + ": " + c.said),
              std::string::npos)
        << c.name << "\n"
        << run.errors;
  }
  const auto& measuring = run.State("measuring");
  const auto& dropped = run.State("dropped");
  EXPECT_EQ(dropped.Num("SampleCount"), measuring.Num("SampleCount"));
  EXPECT_EQ(dropped.state->TempSeries, measuring.state->TempSeries);
  EXPECT_EQ(dropped.Str("Pirun.Start.Caption"), "ストップ");
  EXPECT_NE(run.errors.find("cannot open the run " + (temp_ / "good.csv").string() +
                            ": not while measuring"),
            std::string::npos)
      << run.errors;
}

}  // namespace
