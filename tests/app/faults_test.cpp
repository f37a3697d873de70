// SPDX-License-Identifier: GPL-2.0-or-later
// The whole program against a misbehaving box and a full series, headless: a box that stops
// answering never produces a sample and stops the measurement; a full series stops it by
// itself and refuses a new start; wrong identifications, slow answers and wild bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/sensor_tables.h"
#include "machine/sjis.h"
#include "sim/scenario.h"
#include "tests/app/run_model.h"
#include "tests/support/program_run.h"

namespace apptest {
namespace {

constexpr char kBoxSilent[] = "ぴるんが接続されていません!";

// 20, 22, 24, ... degrees, a new step every two seconds.
Steps Climbing() {
  Steps steps{2, {}};
  for (int degrees = 20; degrees <= 40; degrees += 2) {
    steps.bytes.push_back(apptest::AirByte(degrees));
  }
  return steps;
}

std::string Reading(const Steps& steps, int64_t ms) {
  const int b = steps.ByteAt(ms * kMs);
  return "   " + std::to_string(core::BuiltInAirTable()[static_cast<size_t>(b)]);
}

// The last live reading before `ms` (Timer1 ticks every 11 ticks of 56.4 Hz).
int64_t LastLiveReading(int64_t ms) {
  int64_t k = ms * 564 / 110'000;
  return k * 110'000 / 564;
}

// Unplugged from 10 to 20 s while measuring from 0.4 s: the samples stop with the box, the
// first failed reading (the live one at 10.14 s) starts the silence, and the measurement
// tick at 11.32 s, the first a second later, stops the measurement and says so. The live
// reading comes back by itself once the box is back; a new start continues the series.
TEST(UnpluggedBoxTest, MeasurementStopsAndTheReadingComesBack) {
  const Steps steps = Climbing();
  const TempFile scenario("climb.txt", steps.Text());
  Script script;
  script.At(400, "click Pirun.Start")
      .At(11000, "state silent")
      .At(12000, "state told")
      .At(13000, "click MsgBox.OK\nstate after")
      .At(21000, "state back\nclick Pirun.Start")
      .At(25000, "click Pirun.Start\nstate s");
  ProgramRun run(script.Text(), {scenario.SimOption(), "--sim-fault=unplug=10-20"});
  ASSERT_EQ(run.exit_code, 0);
  const auto& silent = run.State("silent");
  EXPECT_EQ(silent.Str("Pirun.Text1.Text"), "  --");
  EXPECT_EQ(silent.Str("Pirun.Start.Caption"), "ストップ");
  EXPECT_EQ(silent.Num("SampleCount"), 19);
  EXPECT_EQ(silent.Num("LevelTemp"), 28);  // the gauge holds the reading of 9.95 s
  const auto& told = run.State("told");
  EXPECT_TRUE(told.Bool("MsgBox.Visible"));
  EXPECT_EQ(told.Str("MsgBox.Text"), kBoxSilent);
  EXPECT_EQ(told.Str("Pirun.Start.Caption"), "スタート");
  EXPECT_FALSE(told.Bool("Pirun.Timer2.Enabled"));
  EXPECT_TRUE(told.Bool("Pirun.DataReset.Visible"));
  EXPECT_EQ(told.Num("SampleCount"), 19);
  EXPECT_FALSE(run.State("after").Bool("MsgBox.Visible"));
  EXPECT_EQ(run.State("back").Str("Pirun.Text1.Text"), Reading(steps, LastLiveReading(21000)));
  ExpectSeries(Recorded(*run.State("s").state),
               Expected(steps, SampleTimes({{400, 10000}, {21000, 25000}})));
}

struct UnplugCase {
  const char* name;
  const char* fault;
  const char* script;  // measuring from 0.4 s
  std::vector<Span> spans;
  bool told;  // the measurement stopped with the box-silent message
};

// Unplugged while paused: nothing is recorded under the pause, and a measurement that
// resumes into a silent box stops a second later, not at once. (The explanation box does
// not pause: QuestionBoxTest.)
TEST(UnpluggedBoxTest, WhilePausedOrStopped) {
  const Steps steps = Climbing();
  const TempFile scenario("climb.txt", steps.Text());
  const UnplugCase cases[] = {
      {"stopped",
       "unplug=5-10",
       "wait 3600\nclick Pirun.Start\nwait 3000\nstate mid\nwait 5000\nclick Pirun.Start\n"
       "wait 3000\n",
       {{400, 4000}, {12000, 15000}},
       false},
      {"dialog, closed after the replug",
       "unplug=5-10",
       "wait 3600\nclick Pirun.Settei\nwait 3000\nstate mid\nwait 5000\n"
       "click Fsettei.FCancel\nwait 3000\n",
       {{400, 4000}, {12000, 15000}},
       false},
      {"dialog, closed while unplugged",
       "unplug=5-20",
       "wait 3600\nclick Pirun.Settei\nwait 3000\nstate mid\nwait 1000\n"
       "click Fsettei.Owaru\nwait 900\nstate resumed\nwait 3000\n",
       {{400, 4000}},
       true},
  };
  for (const UnplugCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run(std::string("wait 400\nclick Pirun.Start\n") + c.script + "state s\n",
                   {scenario.SimOption(), std::string("--sim-fault=") + c.fault});
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.State("mid").Bool("Running"));
    EXPECT_EQ(run.State("mid").Num("SampleCount"), 7);
    const auto& s = run.State("s");
    if (c.told) {
      EXPECT_EQ(run.State("resumed").Str("Pirun.Start.Caption"), "ストップ");
      EXPECT_FALSE(run.State("resumed").Bool("MsgBox.Visible"));
      EXPECT_TRUE(s.Bool("MsgBox.Visible"));
      EXPECT_EQ(s.Str("MsgBox.Text"), kBoxSilent);
      EXPECT_EQ(s.Str("Pirun.Start.Caption"), "スタート");
    } else {
      EXPECT_FALSE(s.Bool("MsgBox.Visible"));
      EXPECT_NE(s.Str("Pirun.Text1.Text"), "  --");
    }
    ExpectSeries(Recorded(*s.state), Expected(steps, SampleTimes(c.spans)));
  }
}

// Behind the explanation or the quit question the measurement goes on: a box unplugged
// then stops it a second later, as without the box, and the message that says so follows
// when the question is answered "no" or closed; the chart stays blank behind the box.
TEST(QuestionBoxTest, ABoxFallingSilentBehindAQuestionStopsTheMeasurement) {
  const Steps steps = Climbing();
  const TempFile scenario("climb.txt", steps.Text());
  const char* questions[][2] = {{"click Pirun.Setumei\n", "click MsgBox.OK\n"},
                                {"click Pirun.Owari\n", "click MsgBox.No\n"}};
  for (const auto& question : questions) {
    SCOPED_TRACE(question[0]);
    ProgramRun run(std::string("wait 400\nclick Pirun.Start\nwait 3600\n") + question[0] +
                       "wait 3000\nstate mid\nwait 5000\n" + question[1] + "state s\n",
                   {scenario.SimOption(), "--sim-fault=unplug=5-20"});
    ASSERT_EQ(run.exit_code, 0);
    const auto& mid = run.State("mid");
    EXPECT_TRUE(mid.Bool("MsgBox.Visible"));
    EXPECT_NE(mid.Str("MsgBox.Text"), kBoxSilent);
    EXPECT_EQ(mid.Str("Pirun.Start.Caption"), "スタート");
    EXPECT_FALSE(mid.Bool("Pirun.Timer2.Enabled"));
    const auto& s = run.State("s");
    EXPECT_TRUE(s.Bool("MsgBox.Visible"));
    EXPECT_EQ(s.Str("MsgBox.Text"), kBoxSilent);
    EXPECT_EQ(s.Str("Pirun.Start.Caption"), "スタート");
    ExpectSeries(Recorded(*s.state), Expected(steps, SampleTimes({{400, 5000}})));
  }
}

// A box whose answers come within the read wait (50 ms) reads normally: every sample is
// the box's byte at its tick, on a scenario that holds each value for ten seconds (a tick
// may wait for the live reading before it, so a reading just after a switch may carry the
// old value).
TEST(SlowBoxTest, AnswersJustInsideTheReadWaitAreReadNormally) {
  Steps steps{10, {}};
  for (int degrees : {20, 25, 30, 22}) steps.bytes.push_back(apptest::AirByte(degrees));
  steps.settle_seconds = 0.1;
  const TempFile scenario("steps.txt", steps.Text());
  ProgramRun run(
      "wait 400\nstate go\nclick Pirun.Start\nwait 36000\nstate end\n"
      "click Pirun.Start\nstate s\n",
      {scenario.SimOption(), "--sim-fault=slow=45"});
  ASSERT_EQ(run.exit_code, 0);
  const auto& s = run.State("s");
  EXPECT_EQ(s.Num("DeviceMissing"), 0);
  EXPECT_FALSE(s.Bool("MsgBox.Visible"));
  EXPECT_EQ(s.Str("Pirun.Text1.Text"), "   22");
  // Each reading costs 45 ms of the clock, so the script's times are read from the clock.
  const auto go = static_cast<int64_t>(run.State("go").Num("Clock"));
  const auto end = static_cast<int64_t>(run.State("end").Num("Clock"));
  EXPECT_GT(go, 400);
  ExpectSeries(Recorded(*s.state), Expected(steps, SampleTimes({{go, end}})));
}

// Answers that come after the read wait are no answers: each is dropped before the next
// command goes out, so no reading and no sample is ever a byte meant for an earlier command.
// The identification fails, every reading fails with the live value's mark, and the
// measurement stops a second after its start as with a box that is not there.
TEST(SlowBoxTest, AnswersJustOutsideTheReadWaitAreNeverReadings) {
  const uint8_t still = apptest::AirByte(22);
  const TempFile scenario("still.txt", "0 " + std::to_string(still) + "\n");
  Script script;
  script.At(0, "state start").At(2000, "click Pirun.Start");
  for (int i = 1; i <= 10; ++i) script.At(2000 + 1000 * i, "state t" + std::to_string(i));
  ProgramRun run(script.Text(), {scenario.SimOption(), "--sim-fault=slow=55"});
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.State("start").Num("DeviceMissing"), -1);
  for (int i = 1; i <= 10; ++i) {
    const auto& t = run.State("t" + std::to_string(i));
    EXPECT_EQ(t.Num("PortReply"), 0) << i;
    EXPECT_EQ(t.Str("Pirun.Text1.Text"), "  --") << i;
    EXPECT_EQ(t.Num("SampleCount"), 0) << i;
  }
  const auto& t10 = run.State("t10");
  EXPECT_EQ(t10.Str("Pirun.Start.Caption"), "スタート");
  EXPECT_EQ(t10.Str("MsgBox.Text"), kBoxSilent);
}

// A box that answers the handshake with another identification: the not-connected line is
// printed, the window shows, and the readings are tried all the same. The bytes of the
// identification that the handshake left unread are dropped: every reading is the box's
// own byte.
TEST(WrongIdentificationTest, ReportedAndReadingsStillTried) {
  Steps steps{10, {apptest::AirByte(22)}};
  const TempFile scenario("still.txt", steps.Text());
  ProgramRun run("wait 400\nstate start\nclick Pirun.Start\nwait 5000\nstate s\n",
                 {scenario.SimOption(), "--sim-fault=wrong-id"});
  const auto& start = run.State("start");
  EXPECT_EQ(start.Num("DeviceMissing"), -1);
  EXPECT_TRUE(start.Bool("Pirun.Visible"));
  EXPECT_NE(start.json.find(std::string("\"") + kBoxSilent + "\""), std::string::npos);
  const auto& s = run.State("s");
  EXPECT_EQ(s.Str("Pirun.Text1.Text"), "   22");
  ASSERT_EQ(s.Num("SampleCount"), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.state->TempSeries[i], 2200) << i;
}

// While a run is recorded from a device that did not identify itself, a fault stands that
// says the values may not be temperatures; said once, it is gone with the run's reset.
TEST(WrongIdentificationTest, ARunFromAnUnidentifiedDeviceIsSaid) {
  Steps steps{10, {apptest::AirByte(22)}};
  const TempFile scenario("still.txt", steps.Text());
  const std::string warning = "ぴるんだと名乗りませんでした";
  auto standing = [&](const support::Snapshot& s) {
    const std::vector<std::string> shown = s.Strings("HostMessagesShown");
    return std::count_if(shown.begin(), shown.end(), [&](const std::string& m) {
      return m.find(warning) != std::string::npos;
    });
  };
  ProgramRun wrong(
      "wait 400\nstate start\nclick Pirun.Start\nwait 5000\nstate s\nclick Pirun.Start\n"
      "click Pirun.DataReset\nclick MsgBox.Yes\nstate reset\n",
      {scenario.SimOption(), "--sim-fault=wrong-id"});
  EXPECT_EQ(standing(wrong.State("start")), 0);  // nothing recorded yet
  EXPECT_EQ(standing(wrong.State("s")), 1);
  const std::vector<std::string> history = wrong.State("s").Strings("HostMessages");
  EXPECT_EQ(
      std::count_if(history.begin(), history.end(),
                    [&](const std::string& m) { return m.find(warning) != std::string::npos; }),
      1);
  EXPECT_EQ(standing(wrong.State("reset")), 0);

  ProgramRun right("wait 400\nclick Pirun.Start\nwait 5000\nstate s\n", {scenario.SimOption()});
  EXPECT_EQ(standing(right.State("s")), 0);
}

// Wild bytes: a new random byte every 0.1 s, 0 to 255 (26 and 255 included). Every sample is
// the table's value of the byte the box sent at its tick.
TEST(WildBytesTest, EveryByteIsAnOrdinaryReading) {
  std::mt19937 random(20240611);
  std::vector<sim::ScenarioPoint> points;
  std::string text;
  for (int i = 0; i <= 600; ++i) {
    const uint8_t b = static_cast<uint8_t>(i < 3 ? (i == 0 ? 26 : i == 1 ? 255 : 0) : random());
    points.push_back({i * 0.1, b});
    text += std::to_string(i * 0.1) + " " + std::to_string(b) + "\n";
  }
  const TempFile scenario("wild.txt", text);
  ProgramRun run("click Pirun.Start\nwait 60000\nclick Pirun.Start\nstate s\n",
                 {scenario.SimOption()}, {{"ONDO.TXT", "Zidou=-1\r\n"}});
  const auto& s = run.State("s");
  const auto samples = Recorded(*s.state);
  const auto times = SampleTimes({{0, 60000}});
  ASSERT_EQ(samples.size(), times.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    const uint8_t b = sim::InterpolateScenario(points, static_cast<double>(times[i]) / 1e9);
    EXPECT_EQ(samples[i], core::BuiltInAirTable()[b] * 100.0f) << i;
  }
  // The automatic scale widened to every reading.
  const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
  EXPECT_LE(s.Num("ScaleMin"), *lo / 100);
  EXPECT_GE(s.Num("ScaleMax"), *hi / 100);
}

// 10001 samples fill the series: the measurement stops by itself as a Stop click does,
// the rule that fires on the last sample shows once, and a new Start is refused with a
// message until the series is reset.
TEST(FullSeriesTest, StopsByItselfAndRefusesANewStart) {
  const int64_t last = TickTime(400 * kMs, 10001) / kMs;
  const uint8_t cool = apptest::AirByte(20);
  const uint8_t warm = apptest::AirByte(26);
  const std::string text = "0 " + std::to_string(cool) + "\n" + std::to_string(last - 200) +
                           "e-3 " + std::to_string(cool) + "\n" + std::to_string(last - 199) +
                           "e-3 " + std::to_string(warm) + "\n";
  const TempFile scenario("full.txt", text);
  Script script;
  script.At(400, "click Pirun.Start")
      .At(last - 300, "state nearly")
      .At(last + 100, "state full")
      .At(last + 3000, "state later\nclick Pirun.Start\nstate refused\nclick MsgBox.OK")
      .At(last + 10000, "state s\nclick Pirun.DataReset\nclick MsgBox.Yes\nclick Pirun.Start")
      .At(last + 11000, "state again");
  ProgramRun run(script.Text(), {scenario.SimOption()},
                 {{"ONDO.TXT", machine::Utf8ToSjis("U25T1C12\r\nさいご\r\n")}});
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.State("nearly").Num("SampleCount"), 10000);
  EXPECT_EQ(run.State("nearly").Str("Pirun.Start.Caption"), "ストップ");
  const auto& full = run.State("full");
  EXPECT_EQ(full.Num("SampleCount"), 10001);
  EXPECT_EQ(full.Str("Pirun.Start.Caption"), "スタート");
  EXPECT_FALSE(full.Bool("Pirun.Timer2.Enabled"));
  EXPECT_TRUE(full.Bool("Pirun.DataReset.Visible"));
  EXPECT_TRUE(full.Bool("Pirun.Text2.Visible"));
  EXPECT_EQ(full.Str("Pirun.Text2.Text"), "さいご");
  EXPECT_FALSE(run.State("later").Bool("Pirun.Text2.Visible"));  // shown once, for 1 s
  const auto& refused = run.State("refused");
  EXPECT_TRUE(refused.Bool("MsgBox.Visible"));
  EXPECT_EQ(refused.Str("MsgBox.Text"), "データがいっぱいです。\rさきにリセットしてください。");
  EXPECT_EQ(refused.Str("MsgBox.Title"), "おんどけい");
  const auto& s = run.State("s");
  EXPECT_EQ(s.Str("Pirun.Start.Caption"), "スタート");
  EXPECT_FALSE(s.Bool("Pirun.Timer2.Enabled"));
  EXPECT_FALSE(s.Bool("Pirun.Text2.Visible"));
  const auto samples = Recorded(*s.state);
  ASSERT_EQ(samples.size(), 10001u);
  for (size_t i = 0; i + 1 < samples.size(); ++i) ASSERT_EQ(samples[i], 2000) << i;
  EXPECT_EQ(samples.back(), 2600);
  // After a reset the series starts again from its first slot.
  EXPECT_EQ(run.State("again").Num("SampleCount"), 2);
  EXPECT_EQ(run.State("again").state->TempSeries[0], 2600);
}

}  // namespace
}  // namespace apptest
