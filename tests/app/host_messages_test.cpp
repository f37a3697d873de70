// SPDX-License-Identifier: GPL-2.0-or-later
// What the teacher is told, headless: each fault or piece of news a teacher must know is
// one of "HostMessages" (in Japanese, as shown beside the picture) and its English line is
// on standard error; lines for the logs alone stay off the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace apptest {
namespace {

using support::ProgramRun;
using support::RunHooks;

constexpr char kGoodRun[] =
    "sample,time,seconds,celsius\n"
    "0,2026-12-20T09:15:02,0.0,21.00\n"
    "1,2026-12-20T09:15:03,1.0,21.50\n";
constexpr char kBadRun[] =
    "sample,time,seconds,celsius\n"
    "0,2026-12-20T09:15:02,0.0,21.00\n"
    "1,2026-12-20T09:15:03,1.0,warm\n";

struct Case {
  const char* what;
  std::vector<std::string> args;  // "@" stands for the test's folder, "%" for the run's
  const char* script;
  const char* japanese;  // a part of the one message shown for it
  const char* english;   // a part of the standard error line
};

std::string InFolder(const std::string& arg, const std::string& folder, char mark = '@') {
  std::string out = arg;
  if (const size_t at = out.find(mark); at != std::string::npos) out.replace(at, 1, folder);
  return out;
}

TEST(HostMessagesTest, EachFaultAndNewsIsShownAndLogged) {
  const Case cases[] = {
      {"a port whose device is missing",
       {"--com1=/nonexistent/ttyUSB9"},
       "state s",
       "COM1（/nonexistent/ttyUSB9）が見つかりません。ぴるんのケーブル",
       "COM1 (/nonexistent/ttyUSB9) cannot be used: the device is missing"},
      {"a box that does not answer the handshake",
       {"--sim", "--sim-fault=silent"},
       "wait 500\nstate s",
       "れんしゅう用のぴるん から返事がありません。ぴるんの電源が入っていて",
       "nothing answers on COM1 (the practice box): is the box switched on and plugged into this "
       "port?"},
      {"a box that stops answering",
       {"--sim", "--sim-fault=unplug=2-60"},
       "wait 5000\nstate s",
       "ぴるんから返事がなくなりました（れんしゅう用のぴるん）",
       "the box on COM1 stopped answering: nothing answers on COM1 (the practice box): is the box "
       "switched on"},
      {"a run file with a wrong row",
       {"--sim", "--open=@/bad.csv"},
       "wait 500\nstate s",
       "bad.csv を開けません。3 行目が記録として読めません",
       "bad.csv: row 3: the celsius are not a temperature"},
      {"a run dropped while recording",
       {"--sim"},
       "click Pirun.Start\nwait 1500\ndrop @/good.csv\nstate s",
       "good.csv は開きませんでした。測定を止めて",
       "good.csv: not while measuring"},
      {"where the run is saved",
       {"--sim", "--save-dir=@/runs"},
       "click Pirun.Start\nwait 1500\nstate s",
       "に保存しています",
       "the run is saved in @/runs/"},
      {"a screenshot", {"--sim"}, "key F12\nstate s", "画面を ", "screenshot saved as "},
      {"the settings file read",
       {"--sim"},
       "state s",
       "ONDO.TXT を読みました（%/ONDO.TXT）",
       "settings from %/ONDO.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::TempFolder folder;
    const std::string dir = folder.path().string();
    ASSERT_TRUE(folder.Write("good.csv", kGoodRun));
    ASSERT_TRUE(folder.Write("bad.csv", kBadRun));
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(InFolder(arg, dir));
    std::string script = InFolder(c.script, dir);
    RunHooks hooks;
    hooks.capture_errors = true;
    ProgramRun run(script, args, {{"ONDO.TXT", "Max=60\r\n"}}, hooks);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    const std::vector<std::string> shown = run.State("s").Strings("HostMessages");
    const std::string japanese = InFolder(InFolder(c.japanese, dir), run.folder, '%');
    const std::string english = InFolder(InFolder(c.english, dir), run.folder, '%');
    std::string all;
    for (const std::string& m : shown) all += m + "\n";
    EXPECT_EQ(
        std::count_if(shown.begin(), shown.end(),
                      [&](const std::string& m) { return m.find(japanese) != std::string::npos; }),
        1)
        << all;
    EXPECT_NE(run.errors.find(english), std::string::npos) << run.errors;
    // The port map and the runs folder are for the logs.
    for (const std::string& m : shown) EXPECT_EQ(m.find("COM1 = "), std::string::npos) << m;
  }
}

// Started with a kept run to show, the program does not stop at the port prompt: it shows
// the run with the live value at its no-box mark, and the box, plugged in 3 s later,
// connects as a lost one does.
// A settings line that holds a line feed (the file ends its lines in CR LF, so a lone LF is
// a byte of its line) is named on one line of standard error.
TEST(HostMessagesTest, EachMessageIsOneLineOfStandardError) {
  RunHooks hooks;
  hooks.capture_errors = true;
  ProgramRun run("state s\n", {"--sim"}, {{"ONDO.TXT", "Maxx=6\n0\r\nMax=60\r\n"}}, hooks);
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.errors.find("line 1: \"Maxx=6\\x0a0\" is not a setting ondokei knows"),
            std::string::npos)
      << run.errors;
  size_t start = 0;
  for (size_t end = run.errors.find('\n'); end != std::string::npos;
       start = end + 1, end = run.errors.find('\n', start)) {
    EXPECT_TRUE(run.errors.compare(start, 9, "ondokei: ") == 0)
        << run.errors.substr(start, end - start);
  }
}

TEST(HostMessagesTest, ARunToShowStartsWithoutThePortPrompt) {
  support::TempFolder folder;
  ASSERT_TRUE(folder.Write("good.csv", kGoodRun));
  RunHooks hooks;
  hooks.capture_errors = true;
  ProgramRun run(
      "state start\nwait 5000\nstate later\n",
      {"--sim", "--sim-fault=unplug=0-3", "--open=" + (folder.path() / "good.csv").string()}, {},
      hooks);
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  const auto& start = run.State("start");
  EXPECT_FALSE(start.Bool("InputBox.Visible"));
  EXPECT_TRUE(start.Bool("Pirun.Visible"));
  EXPECT_EQ(start.Num("SampleCount"), 2);
  EXPECT_EQ(start.Num("DeviceMissing"), -1);
  EXPECT_EQ(start.Str("Pirun.Text1.Text"), "  --");
  const auto& later = run.State("later");
  EXPECT_EQ(later.Num("DeviceMissing"), 0);
  EXPECT_EQ(later.Num("SampleCount"), 2);
  const std::vector<std::string> shown = later.Strings("HostMessages");
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(shown[0].starts_with("ぴるんがつながっていないので、記録だけを表示します"))
      << shown[0];
  EXPECT_TRUE(shown[1].starts_with("記録 ")) << shown[1];
  EXPECT_TRUE(shown[2].starts_with("ぴるんとつながりました")) << shown[2];
  EXPECT_NE(run.errors.find("no box on COM1 (the practice box): the run is shown without one"),
            std::string::npos)
      << run.errors;
}

// "HostMessagesShown" is what stands, in the window's order: the settings file's fault
// first, then the notes, newest first. The notes fade six seconds after they were told, on
// the program's clock (a headless wait sees them go); the fault stays; "HostMessages" keeps
// the whole history.
TEST(HostMessagesTest, WhatStandsIsInTheStateFileAndNotesFadeOnTheProgramsClock) {
  RunHooks hooks;
  hooks.capture_errors = true;
  ProgramRun run("state early\nwait 3900\nstate later\nwait 3000\nstate gone\n", {"--sim"},
                 {{"ONDO.TXT", "Maxx=60\r\n"}}, hooks);
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  const auto starts = [](const std::vector<std::string>& texts) {
    std::vector<std::string> heads;
    heads.reserve(texts.size());
    for (const std::string& text : texts) heads.push_back(text.substr(0, text.find("（")));
    return heads;
  };
  const std::vector<std::string> early = run.State("early").Strings("HostMessagesShown");
  ASSERT_EQ(early.size(), 3u) << ::testing::PrintToString(early);
  EXPECT_NE(early[0].find("ondokei の設定にありません"), std::string::npos) << early[0];
  EXPECT_TRUE(early[1].starts_with("ぴるんとつながりました")) << early[1];
  EXPECT_TRUE(early[2].starts_with("ONDO.TXT を読みました")) << early[2];
  // About four seconds on: the notes still stand (a note lasts six seconds, not three).
  EXPECT_EQ(starts(run.State("later").Strings("HostMessagesShown")), starts(early));
  const std::vector<std::string> gone = run.State("gone").Strings("HostMessagesShown");
  EXPECT_EQ(gone, std::vector<std::string>{early[0]});
  const std::vector<std::string> history = run.State("gone").Strings("HostMessages");
  for (const std::string& text : early) {
    EXPECT_EQ(std::count(history.begin(), history.end(), text), 1) << text;
  }
}

}  // namespace
}  // namespace apptest
