// SPDX-License-Identifier: GPL-2.0-or-later
// A whole lesson on the virtual clock: a full series of 10001 samples, over 83 minutes,
// through the whole program, with threshold messages firing, page turns, pauses for the
// settings dialog, the explanation and a "no" to quitting, a stop and a new start, and the
// automatic scale widening twice. Afterwards every sample is what the box sent at its tick.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sensor_tables.h"
#include "machine/sjis.h"
#include "tests/app/run_model.h"
#include "tests/support/program_run.h"

namespace apptest {
namespace {

constexpr int kStep = 60;  // seconds a value holds
constexpr int kCycle[] = {20, 26, 18, 30, 45, 22, -5, 24, 19, 35};

Steps Lesson() {
  Steps steps{kStep, {}};
  for (int i = 0; i < 90; ++i) {
    const int degrees = kCycle[i % 10];
    steps.bytes.push_back(apptest::AirByte(degrees));
    EXPECT_EQ(core::BuiltInAirTable()[steps.bytes.back()], degrees);
  }
  return steps;
}

TEST(LongRunTest, AFullLessonKeepsEverySample) {
  const Steps steps = Lesson();
  const TempFile scenario("lesson.txt", steps.Text());
  // Measuring from 0.4 s; the pauses of the settings dialog and the stop, each ended by its
  // closing click (the explanation and the quit question do not pause).
  const std::vector<Span> spans = {
      {400, 1'500'000}, {1'505'000, 2'500'000}, {2'502'000, 4'000'000}, {4'010'000, 6'000'000}};
  Script script;
  script.At(400, "click Pirun.Start")
      .At(65'000, "state warm")  // 20 -> 26 at 60 s
      .At(600'000, "click Pirun.Setumei")
      .At(603'000, "click MsgBox.OK")
      .At(1'500'000, "click Pirun.Settei")
      .At(1'505'000, "click Fsettei.FCancel")
      .At(2'500'000, "click Pirun.Settei")
      .At(2'502'000, "click Fsettei.Owaru")
      .At(3'500'000, "click Pirun.Owari")
      .At(3'501'000, "click MsgBox.No")
      .At(4'000'000, "click Pirun.Start")
      .At(4'010'000, "click Pirun.Start")
      .At(6'000'000, "state end");
  ProgramRun run(script.Text(), {scenario.SimOption()},
                 {{"ONDO.TXT", machine::Utf8ToSjis("U25T10C12\r\nあつい\r\nD19T5C9\r\nさむい\r\n"
                                                   "U40T20C20\r\nとてもあつい\r\n")}});
  ASSERT_EQ(run.exit_code, 0);

  const auto& warm = run.State("warm");
  EXPECT_TRUE(warm.Bool("Pirun.Text2.Visible"));
  EXPECT_EQ(warm.Str("Pirun.Text2.Text"), "あつい");

  const auto& end = run.State("end");
  std::vector<apptest::Nanos> times = SampleTimes(spans);
  ASSERT_GT(times.size(), 10001u);
  times.resize(10001);  // the series is full: the measurement stopped by itself
  ExpectSeries(Recorded(*end.state), Expected(steps, times));
  EXPECT_EQ(end.Num("SampleCount"), 10001);
  EXPECT_EQ(end.Str("Pirun.Start.Caption"), "スタート");
  EXPECT_FALSE(end.Bool("Pirun.Timer2.Enabled"));
  EXPECT_EQ(end.Num("ChartOrigin"), 9900);  // a page every 300 samples
  // The live readings widened the automatic scale to 45 and -5 degrees.
  EXPECT_EQ(end.Num("ScaleMax"), 50);
  EXPECT_EQ(end.Num("ScaleMin"), -10);
  EXPECT_FALSE(end.Bool("MsgBox.Visible"));
  EXPECT_TRUE(end.Bool("Running"));
}

}  // namespace
}  // namespace apptest
