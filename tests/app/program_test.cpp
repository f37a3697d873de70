// SPDX-License-Identifier: GPL-2.0-or-later
// The whole program, headless from scripts: start-up, measuring, pausing, the settings
// dialog and the threshold messages, checked through the state the script saw.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "core/sensor_tables.h"
#include "machine/graphics_plane.h"
#include "machine/sjis.h"
#include "sim/scenario.h"
#include "tests/support/program_run.h"

namespace {

using support::ProgramRun;

TEST(ProgramStartUpTest, DefaultsWithoutFilesAndABoxOnComOne) {
  ProgramRun run("state load\nwait 300\nstate s\n");
  ASSERT_EQ(run.exit_code, 0);
  // The automatic scale takes one reading as the window loads, before Timer1's first tick.
  EXPECT_EQ(run.State("load").Str("Pirun.Text1.Text"), "   21");
  const auto& s = run.State("s");
  EXPECT_EQ(s.Num("DeviceMissing"), 0);
  EXPECT_EQ(s.Num("PortNumber"), 1);
  EXPECT_EQ(s.Num("SensorKind"), -1);
  EXPECT_EQ(s.state->ActiveTable, core::BuiltInAirTable());
  EXPECT_FALSE(s.Bool("InputBox.Visible"));
  EXPECT_TRUE(s.Bool("Pirun.Visible"));
  EXPECT_FALSE(s.Bool("Fsettei.Visible"));
  EXPECT_EQ(s.Str("Pirun.Label2.Caption"), "きおんセンサー");
  EXPECT_EQ(s.Str("Pirun.Start.Caption"), "スタート");
  EXPECT_FALSE(s.Bool("Pirun.DataReset.Visible"));
  EXPECT_FALSE(s.Bool("Pirun.Text2.Visible"));
  EXPECT_EQ(s.Num("Pirun.Timer1.Interval"), 200);
  // The progress lines of the settings reader, then nothing more: no files, box found.
  EXPECT_EQ(s.json.find("ぴるんが接続されていません"), std::string::npos);
  EXPECT_NE(s.Str("Pirun.Text1.Text").find("21"), std::string::npos);
}

// With --real-clock a headless run's waits take real time, and the timers run on it.
TEST(HeadlessRunTest, RealClockWaitsTakeRealTime) {
  const auto start = std::chrono::steady_clock::now();
  ProgramRun run("wait 300\nstate s\n", {"--sim", "--real-clock"});
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_GE(took, std::chrono::milliseconds(300));
  const auto& s = run.State("s");
  EXPECT_GE(s.Num("Clock"), 300);
  EXPECT_LT(s.Num("Clock"), 1e6);  // counted from the run's start
  EXPECT_EQ(s.Str("Pirun.Text1.Text"), "   21");
}

TEST(ProgramStartUpTest, SilentBoxIsReportedAndTheWindowShownAllTheSame) {
  ProgramRun run("wait 1000\nstate s\n", {"--sim", "--sim-fault=silent"});
  const auto& s = run.State("s");
  EXPECT_EQ(s.Num("DeviceMissing"), -1);
  EXPECT_TRUE(s.Bool("Pirun.Visible"));
  EXPECT_NE(s.json.find("\"ぴるんが接続されていません!\""), std::string::npos);
  EXPECT_EQ(s.Str("Pirun.Text1.Text"), "  --");  // no reading, no made-up number
  // Nothing to scale to: the automatic scale keeps its defaults instead of scaling to the
  // start value of PortReply (-40 degrees).
  EXPECT_EQ(s.Num("ScaleMax"), 100);
  EXPECT_EQ(s.Num("ScaleMin"), -10);
}

TEST(ProgramStartUpTest, AutomaticScaleOfTheDialogNeedsAReadingToo) {
  // A silent box, and the dialog applied with its automatic scale ticked.
  ProgramRun run("wait 1000\nclick Pirun.Settei\nstate open\nclick Fsettei.Owaru\nstate s\n",
                 {"--sim", "--sim-fault=silent"});
  EXPECT_EQ(run.State("open").Num("Fsettei.Check1.Value"), 1);
  EXPECT_EQ(run.State("s").Num("AutoScale"), -1);
  EXPECT_EQ(run.State("s").Num("ScaleMax"), 100);
  EXPECT_EQ(run.State("s").Num("ScaleMin"), -10);
}

TEST(ProgramStartUpTest, SettingsFileChoosesTheLiquidSensorAndAFixedScale) {
  ProgramRun run("state load\nwait 190\nstate early\nwait 110\nstate s\n", {"--sim"},
                 {{"ONDO.TXT", "Kion=0\r\nZidou=0\r\nMax=40\r\nMin=0\r\n"}});
  // A fixed scale takes no reading at the load: the box keeps its initial text until
  // Timer1's first tick (11 ticks of 56.4 Hz, 195 ms).
  EXPECT_EQ(run.State("load").Str("Pirun.Text1.Text"), "Text1");
  EXPECT_EQ(run.State("early").Str("Pirun.Text1.Text"), "Text1");
  const auto& s = run.State("s");
  EXPECT_EQ(
      s.Str("Pirun.Text1.Text"),
      "   " + std::to_string(core::BuiltInLiquidTable()[static_cast<size_t>(s.Num("PortReply"))]));
  EXPECT_EQ(s.state->ActiveTable, core::BuiltInLiquidTable());
  EXPECT_EQ(s.Num("ScaleMax"), 40);
  EXPECT_EQ(s.Num("ScaleMin"), 0);
  EXPECT_EQ(s.Str("Pirun.Label2.Caption"), "えきおんセンサー");
}

// A classroom's settings: colours, the liquid sensor, a fixed scale, COM2 and two rules,
// with both sensor tables from their files; the box on COM2 stays silent.
TEST(ProgramStartUpTest, SettingsAndSensorFilesWithASilentBox) {
  std::string liquid = "EKION\r\n", air = "KION\r\n";
  core::SensorTable liquid_table{}, air_table{};
  for (int b = 0; b < 256; ++b) {
    liquid_table[b] = static_cast<int16_t>(b / 2);
    air_table[b] = static_cast<int16_t>(b / 4 - 10);
    liquid += std::to_string(liquid_table[b]) + "\r\n";
    air += std::to_string(air_table[b]) + "\r\n";
  }
  const std::string settings = machine::Utf8ToSjis(
      "' classroom\r\nOndokeiBack=1\r\nOndokeiEki=4\r\nGrphBack=21\r\nKion=0\r\nZidou=0\r\n"
      "Max=40\r\nMin=0\r\nPort=2\r\nU25T10C12\r\nあつい\r\nD5T8C9\r\nさむい\r\n");
  ProgramRun run("wait 300\nstate s\nscreenshot s\n", {"--sim", "--sim-fault=silent"},
                 {{"ONDO.TXT", settings}, {"EKION.CSV", liquid}, {"KION.CSV", air}});
  ASSERT_EQ(run.exit_code, 0);
  const auto& s = run.State("s");
  EXPECT_EQ(s.Num("PortNumber"), 2);
  EXPECT_EQ(s.Num("DeviceMissing"), -1);
  EXPECT_FALSE(s.Bool("InputBox.Visible"));
  EXPECT_EQ(s.state->LiquidTable, liquid_table);
  EXPECT_EQ(s.state->AirTable, air_table);
  EXPECT_EQ(s.state->ActiveTable, liquid_table);
  EXPECT_EQ(s.Num("OndokeiBack"), 1);
  EXPECT_EQ(s.Num("OndokeiEki"), 4);
  EXPECT_EQ(s.Num("GrphBack"), 5);
  EXPECT_EQ(s.Num("OndokeiWaku"), 15);  // a default
  EXPECT_EQ(s.Num("ScaleMax"), 40);
  EXPECT_EQ(s.Num("ScaleMin"), 0);
  EXPECT_EQ(s.Num("RuleCount"), 2);
  EXPECT_EQ(s.state->RuleTable[1], (std::array<int16_t, 4>{-1, 2500, 10, 12}));
  EXPECT_EQ(s.state->RuleTable[2], (std::array<int16_t, 4>{0, 500, 8, 9}));
  EXPECT_EQ(machine::SjisToUtf8(s.state->RuleText[2]), "さむい");
  EXPECT_EQ(s.Str("Pirun.Label2.Caption"), "えきおんセンサー");
  EXPECT_EQ(s.Str("Pirun.Text1.Text"), "  --");
  EXPECT_EQ(s.values.at("PrintedLines"),
            "[\"基本数値設定中\", \"Ondo.txt 読み込み中\", \"2500\", \"500\", \"設定終了\", "
            "\"液温データを読みこみます。\", \"気温データを読みこみます。\", "
            "\"ぴるんが接続されていません!\"]");
  // The gauge's background and the chart's in the colours of the file.
  const auto& shot = run.Shot("s");
  EXPECT_EQ(shot.At(10, 200), machine::Palette()[1]);
  EXPECT_EQ(shot.At(105, 10), machine::Palette()[5]);
}

// COM1 names a device that does not exist: the input box asks for another port until one
// can be used; an answer without a number means COM1 again.
TEST(ProgramStartUpTest, PortInputBoxLeadsToAWorkingPort) {
  ProgramRun run(
      "state asking\ntype abc\nclick InputBox.OK\nstate again\ntype 3\nclick InputBox.OK\n"
      "wait 300\nstate s\n",
      {"--com1=/nonexistent/ttyS0", "--sim"});
  ASSERT_EQ(run.exit_code, 0);
  const std::string prompt =
      "  「ピルン」が接続してあるシリアルポート番号を入力して下さい。"
      "現在のシリアルポート番号は 1です。\r  または、「ぴるん」の電源を確認して下さい。";
  for (const char* name : {"asking", "again"}) {
    const auto& asking = run.State(name);
    EXPECT_TRUE(asking.Bool("InputBox.Visible")) << name;
    EXPECT_EQ(asking.Str("InputBox.Title"), "「ぴるん」がつながっていません！") << name;
    EXPECT_EQ(asking.Str("InputBox.Prompt"), prompt) << name;
    EXPECT_FALSE(asking.Bool("Pirun.Visible")) << name;
  }
  const auto& s = run.State("s");
  EXPECT_FALSE(s.Bool("InputBox.Visible"));
  EXPECT_EQ(s.Num("PortNumber"), 3);
  EXPECT_EQ(s.Num("DeviceMissing"), 0);
  EXPECT_EQ(s.Str("Pirun.Text1.Text"), "   21");
  EXPECT_EQ(s.json.find("ぴるんが接続されていません"), std::string::npos);
}

// Cancel (or Esc) at the port prompt starts the program without a box, and says so; it
// does not ask again.
TEST(ProgramStartUpTest, CancelAtThePortPromptStartsWithoutABox) {
  for (const char* cancel : {"click InputBox.Cancel\n", "key Esc\n"}) {
    SCOPED_TRACE(cancel);
    ProgramRun run(std::string("state asking\n") + cancel + "wait 300\nstate s\n",
                   {"--com1=/nonexistent/ttyS0"});
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.State("asking").Bool("InputBox.Visible"));
    const auto& s = run.State("s");
    EXPECT_FALSE(s.Bool("InputBox.Visible"));
    EXPECT_TRUE(s.Bool("Running"));
    EXPECT_TRUE(s.Bool("Pirun.Visible"));
    EXPECT_EQ(s.Num("DeviceMissing"), -1);
    const std::vector<std::string> shown = s.Strings("HostMessages");
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& m) {
      return m.find("ぴるんをつながずに始めました") != std::string::npos;
    }));
  }
}

}  // namespace
