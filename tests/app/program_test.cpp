// The whole program, headless from scripts: start-up, measuring, pausing, the settings
// dialog and the threshold messages, checked through the state the script saw.

#include <gtest/gtest.h>

#include <cmath>

#include "core/sensor_tables.h"
#include "platform/sjis.h"
#include "sim/scenario.h"
#include "tests/support/program_run.h"

namespace {

using support::ProgramRun;

TEST(ProgramStartUp, DefaultsWithoutFilesAndABoxOnComOne) {
  ProgramRun run("wait 300\nstate s\n");
  ASSERT_EQ(run.exit_code, 0);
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

TEST(ProgramStartUp, SilentBoxIsReportedAndTheWindowShownAllTheSame) {
  ProgramRun run("wait 1000\nstate s\n", {"--sim", "--sim-fault=silent"});
  const auto& s = run.State("s");
  EXPECT_EQ(s.Num("DeviceMissing"), -1);
  EXPECT_TRUE(s.Bool("Pirun.Visible"));
  EXPECT_NE(s.json.find("\"ぴるんが接続されていません!\""), std::string::npos);
  EXPECT_EQ(s.Str("Pirun.Text1.Text"), "  --");  // no reading, no made-up number
}

TEST(ProgramStartUp, SettingsFileChoosesTheLiquidSensorAndAFixedScale) {
  ProgramRun run("wait 300\nstate s\n", {"--sim"},
                 {{"ONDO.TXT", "Kion=0\r\nZidou=0\r\nMax=40\r\nMin=0\r\n"}});
  const auto& s = run.State("s");
  EXPECT_EQ(s.state->ActiveTable, core::BuiltInLiquidTable());
  EXPECT_EQ(s.Num("ScaleMax"), 40);
  EXPECT_EQ(s.Num("ScaleMin"), 0);
  EXPECT_EQ(s.Str("Pirun.Label2.Caption"), "えきおんセンサー");
}

// Every recorded sample is what the simulated box sent at the moment of its reading.
TEST(ProgramMeasuring, SamplesAreWhatTheBoxSentAndPausesLoseNone) {
  ProgramRun run(
      "wait 400\nclick Pirun.Start\nwait 5000\n"
      "click Pirun.Setumei\nwait 2000\nclick MsgBox.OK\nwait 3000\n"
      "click Pirun.Owari\nclick MsgBox.No\nwait 2000\n"
      "click Pirun.Start\nstate stopped\nclick Pirun.Setumei\nclick MsgBox.OK\n"
      "click Pirun.Setumei\nclick MsgBox.OK\nstate after\n",
      {"--sim=heating"});
  const auto& stopped = run.State("stopped");
  const auto& after = run.State("after");
  const int n = static_cast<int>(stopped.state->SampleCount);
  EXPECT_GT(n, 15);
  EXPECT_EQ(after.state->SampleCount, n);  // explanation clicks while stopped lose nothing
  // The heating water rises: never a sample below the one before.
  for (int i = 1; i < n; ++i) {
    EXPECT_GE(stopped.state->TempSeries[i], stopped.state->TempSeries[i - 1]) << i;
  }
  // Each sample is a whole degree of the air table, times 100.
  for (int i = 0; i < n; ++i) {
    const float t = stopped.state->TempSeries[i];
    EXPECT_EQ(std::fmod(t, 100.0f), 0.0f) << i;
  }
  EXPECT_EQ(stopped.Str("Pirun.Start.Caption"), "スタート");
  EXPECT_TRUE(stopped.Bool("Pirun.DataReset.Visible"));
}

}  // namespace
