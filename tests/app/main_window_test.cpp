// SPDX-License-Identifier: GPL-2.0-or-later
// The main window through the whole program, headless: every recorded sample is what the
// simulated box sent at its tick, and no pause, stop or answer to a question loses or
// invents one; reset, quit and the explanation box.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/core_texts.h"
#include "core/sensor_tables.h"
#include "machine/sjis.h"
#include "screens/window_texts.h"
#include "tests/app/run_model.h"
#include "tests/support/golden.h"
#include "tests/support/program_run.h"

namespace apptest {
namespace {

// 20, 24, 18, 27 and 22 degrees, ten seconds each.
Steps FiveSteps() {
  Steps steps{10, {}};
  for (int degrees : {20, 24, 18, 27, 22}) {
    steps.bytes.push_back(apptest::AirByte(degrees));
    EXPECT_EQ(core::BuiltInAirTable()[steps.bytes.back()], degrees);
  }
  return steps;
}

TEST(MainWindowMeasuringTest, EverySampleIsTheByteTheBoxSentAtItsTick) {
  const Steps steps = FiveSteps();
  const TempFile scenario("steps.txt", steps.Text());
  ProgramRun run(
      "wait 400\nclick Pirun.Start\nwait 31600\nstate half\n"
      "wait 28000\nclick Pirun.Start\nstate s\n",
      {scenario.SimOption()});
  ASSERT_EQ(run.exit_code, 0);
  const auto& s = run.State("s");
  // (60000 - 400) ms at 496.45 ms a sample.
  EXPECT_EQ(s.Num("SampleCount"), 120);
  ExpectSeries(Recorded(*s.state), Expected(steps, SampleTimes({{400, 60000}})));
  // The elapsed time of the last tick counts the samples before it: four blanks, " 59", 秒.
  EXPECT_EQ(s.Str("Pirun.Label3.Caption"), "     59秒");
  // At 32 s the live value is the box's at the last reading (31.8 s): 27 degrees.
  EXPECT_EQ(run.State("half").Str("Pirun.Text1.Text"), "   27");
  EXPECT_EQ(run.State("half").Num("SampleCount"), 63);
}

// The load leaves the focus on Start, so Space starts the measurement. Each tick shows
// the seconds of the samples before it: 0, 0, 1, 1, 2.
TEST(MainWindowMeasuringTest, SpaceStartsAndTheSecondsCountTheEarlierSamples) {
  Script script;
  script.At(400, "key Space");
  for (int k = 1; k <= 5; ++k) {
    script.At(apptest::TickTime(400 * kMs, k) / kMs + 1, "state tick" + std::to_string(k));
  }
  ProgramRun run(script.Text());
  const char* seconds[] = {"     0秒", "     0秒", "     1秒", "     1秒", "     2秒"};
  for (int k = 1; k <= 5; ++k) {
    const auto& s = run.State("tick" + std::to_string(k));
    EXPECT_EQ(s.Str("Pirun.Start.Caption"), "ストップ") << k;
    EXPECT_EQ(s.Num("SampleCount"), k);
    EXPECT_EQ(s.Str("Pirun.Label3.Caption"), seconds[k - 1]) << k;
  }
}

// The settings dialog and a stop pause the measurement and it restarts when they end; the
// samples go on after the last one, and nothing is taken while the measurement waits. The
// explanation and the quit question answered "no" do not pause it: its ticks go on behind
// the box.
TEST(MainWindowMeasuringTest, PausesAndStopsLoseNoSample) {
  const Steps steps = FiveSteps();
  const TempFile scenario("steps.txt", steps.Text());
  ProgramRun run(
      "wait 400\nclick Pirun.Start\n"
      "wait 3600\nclick Pirun.Setumei\nwait 1500\nstate explaining\nclick MsgBox.OK\n"
      "state explained\n"
      "wait 2500\nclick Pirun.Settei\nwait 1000\nstate dialog\nclick Fsettei.FCancel\n"
      "wait 3000\nclick Pirun.Settei\nwait 700\nclick Fsettei.Owaru\n"
      "wait 3300\nclick Pirun.Owari\nwait 600\nclick MsgBox.No\n"
      "wait 3400\nclick Pirun.Start\nwait 2000\nstate stopped\nclick Pirun.Start\n"
      "wait 8000\nclick Pirun.Start\nstate s\n",
      {scenario.SimOption()});
  ASSERT_EQ(run.exit_code, 0);
  const std::vector<Span> spans = {{400, 8000}, {9000, 12000}, {12700, 20000}, {22000, 30000}};
  ExpectSeries(Recorded(*run.State("s").state), Expected(steps, SampleTimes(spans)));

  const auto& explaining = run.State("explaining");
  EXPECT_TRUE(explaining.Bool("MsgBox.Visible"));
  EXPECT_TRUE(explaining.Bool("Pirun.Timer2.Enabled"));
  EXPECT_EQ(explaining.Num("SampleCount"), SampleTimes({{400, 5500}}).size());
  EXPECT_TRUE(run.State("explained").Bool("Pirun.Timer2.Enabled"));
  const auto& dialog = run.State("dialog");
  EXPECT_TRUE(dialog.Bool("Fsettei.Visible"));
  EXPECT_FALSE(dialog.Bool("Pirun.Visible"));
  EXPECT_FALSE(dialog.Bool("Pirun.Timer2.Enabled"));
  const auto& stopped = run.State("stopped");
  EXPECT_EQ(stopped.Str("Pirun.Start.Caption"), "スタート");
  EXPECT_TRUE(stopped.Bool("Pirun.DataReset.Visible"));
  EXPECT_FALSE(stopped.Bool("Pirun.Timer2.Enabled"));
}

// A pause before the first sample: the measurement resumes all the same. A question's box
// does not restart the timer, the settings dialog does.
TEST(MainWindowMeasuringTest, APauseBeforeTheFirstSampleResumes) {
  const Steps steps = FiveSteps();
  const TempFile scenario("steps.txt", steps.Text());
  struct Pause {
    const char* script;
    std::vector<Span> spans;
  };
  const Pause pauses[] = {
      {"click Pirun.Setumei\nclick MsgBox.OK\n", {{400, 3000}}},
      {"click Pirun.Settei\nclick Fsettei.Owaru\n", {{400, 600}, {600, 3000}}},
      {"click Pirun.Settei\nclick Fsettei.FCancel\n", {{400, 600}, {600, 3000}}},
      {"click Pirun.Owari\nclick MsgBox.No\n", {{400, 3000}}},
  };
  for (const Pause& pause : pauses) {
    SCOPED_TRACE(pause.script);
    ProgramRun run(std::string("wait 400\nclick Pirun.Start\nwait 200\n") + pause.script +
                       "state resumed\nwait 2400\nstate s\n",
                   {scenario.SimOption()});
    EXPECT_TRUE(run.State("resumed").Bool("Pirun.Timer2.Enabled"));
    EXPECT_EQ(run.State("resumed").Num("SampleCount"), 0);
    const std::vector<Nanos> times = SampleTimes(pause.spans);
    ExpectSeries(Recorded(*run.State("s").state), Expected(steps, times));
    EXPECT_EQ(run.State("s").Num("SampleCount"), times.size());
  }
}

// Behind the explanation or the quit question the measurement goes on: the chart stays
// blank while the box is up, a threshold crossed behind it shows its line when the box
// closes, and then the chart is what it would be had nobody asked.
TEST(MainWindowMeasuringTest, AQuestionKeepsTheMeasurementGoing) {
  const Steps steps = FiveSteps();  // 24 degrees from 10 s
  const TempFile scenario("steps.txt", steps.Text());
  const std::map<std::string, std::string> files = {
      {"ONDO.TXT", machine::Utf8ToSjis("U23T5C12\r\nあつい\r\n")}};
  const ProgramRun unasked("wait 400\nclick Pirun.Start\nwait 13600\nscreenshot s\nstate s\n",
                           {scenario.SimOption()}, files);
  const auto& told = unasked.State("s");
  ASSERT_TRUE(told.Bool("Pirun.Text2.Visible"));
  const char* questions[][2] = {{"click Pirun.Setumei\n", "click MsgBox.OK\n"},
                                {"click Pirun.Owari\n", "click MsgBox.No\n"}};
  for (const auto& question : questions) {
    SCOPED_TRACE(question[0]);
    ProgramRun run(std::string("wait 400\nclick Pirun.Start\nwait 3600\n") + question[0] +
                       "wait 9000\nstate box\nscreenshot box\n" + question[1] +
                       "state closed\nwait 1000\nscreenshot s\nstate s\n",
                   {scenario.SimOption()}, files);
    ASSERT_EQ(run.exit_code, 0);
    const auto& box = run.State("box");
    EXPECT_TRUE(box.Bool("MsgBox.Visible"));
    EXPECT_EQ(box.Num("SampleCount"), SampleTimes({{400, 13000}}).size());
    EXPECT_FALSE(box.Bool("Pirun.Text2.Visible"));
    for (int x : {101, 150, 480}) {
      EXPECT_EQ(run.Shot("box").At(x, 390), (machine::Rgb{0, 0, 0})) << x;
    }
    EXPECT_TRUE(run.State("closed").Bool("Pirun.Text2.Visible"));
    EXPECT_EQ(run.State("closed").Str("Pirun.Text2.Text"), "あつい");
    const auto& s = run.State("s");
    ExpectSeries(Recorded(*s.state), Expected(steps, SampleTimes({{400, 14000}})));
    EXPECT_EQ(s.Str("Pirun.Label3.Caption"), told.Str("Pirun.Label3.Caption"));
    // The chart's area, x 100 to 500 (the focus left the button that asked, as a click does).
    int differing = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 100; x < 500; ++x)
        differing += run.Shot("s").At(x, y) != unasked.Shot("s").At(x, y);
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST(MainWindowMeasuringTest, StopShowsTheWholeRun) {
  // Warming and cooling water over 40 seconds, on a scale of 10 to 40 degrees.
  Steps steps{4, {}};
  for (int degrees : {20, 22, 25, 28, 31, 33, 34, 32, 29, 26, 24}) {
    steps.bytes.push_back(apptest::AirByte(degrees));
  }
  const TempFile scenario("warm.txt", steps.Text());
  ProgramRun run(
      "wait 400\nclick Pirun.Start\nwait 40000\nclick Pirun.Start\nstate s\n"
      "screenshot whole\n",
      {scenario.SimOption()}, {{"ONDO.TXT", "Zidou=0\r\nMax=40\r\nMin=10\r\n"}});
  const auto& s = run.State("s");
  EXPECT_EQ(s.Num("SampleCount"), 80);
  ExpectSeries(Recorded(*s.state), Expected(steps, SampleTimes({{400, 40400}})));
  EXPECT_FALSE(s.Bool("Pirun.Timer2.Enabled"));
  EXPECT_TRUE(s.Bool("Pirun.DataReset.Visible"));
  // Time lines every 5 samples, labels 0, 5, ... 40 seconds every 10; the curve of all 80.
  support::ExpectMatchesGolden(run.Shot("whole"), "program_whole_run");
}

TEST(MainWindowResetTest, NoKeepsTheRunYesErasesIt) {
  const TempFile scenario("steps.txt", FiveSteps().Text());
  // 160 seconds: the paging chart has turned to its second page.
  ProgramRun run(
      "wait 400\nclick Pirun.Start\nwait 160000\nclick Pirun.Start\nstate before\n"
      "click Pirun.DataReset\nstate asking\nclick MsgBox.No\nstate kept\n"
      "click Pirun.DataReset\nclick MsgBox.Yes\nstate erased\n"
      "click Pirun.Start\nwait 1000\nstate again\n",
      {scenario.SimOption()});
  const auto& before = run.State("before");
  EXPECT_EQ(before.Num("SampleCount"), 322);
  EXPECT_EQ(before.Num("ChartOrigin"), 300);
  const auto& asking = run.State("asking");
  EXPECT_EQ(asking.Str("MsgBox.Text"), "データをけしますか？");
  EXPECT_EQ(asking.Str("MsgBox.Title"), "");
  const auto& kept = run.State("kept");
  EXPECT_EQ(kept.Num("SampleCount"), 322);
  EXPECT_EQ(Recorded(*kept.state), Recorded(*before.state));
  EXPECT_EQ(kept.Str("Pirun.Label3.Caption"), before.Str("Pirun.Label3.Caption"));
  const auto& erased = run.State("erased");
  EXPECT_EQ(erased.Num("SampleCount"), 0);
  EXPECT_EQ(erased.Num("ChartOrigin"), 0);
  EXPECT_EQ(erased.Str("Pirun.Label3.Caption"), "");
  EXPECT_EQ(erased.Str("Pirun.Label4.Caption"), "℃");
  EXPECT_EQ(erased.Str("Pirun.Start.Caption"), "スタート");
  // A new run starts from the first sample.
  const auto& again = run.State("again");
  EXPECT_EQ(again.Num("SampleCount"), 2);
  EXPECT_EQ(again.Str("Pirun.Label3.Caption"), "     0秒");
}

TEST(MainWindowQuitTest, YesEndsTheRunAtOnceNoCarriesOn) {
  ProgramRun yes("wait 400\nclick Pirun.Owari\nstate asking\nclick MsgBox.Yes\nstate after\n");
  EXPECT_EQ(yes.exit_code, 0);
  EXPECT_EQ(yes.State("asking").Str("MsgBox.Text"), "本当に終了しますか？");
  EXPECT_EQ(yes.State("asking").Str("MsgBox.Title"), "おんどけい");
  EXPECT_EQ(yes.states.count("after"), 0u) << "a line after the quit ran";

  ProgramRun no("wait 400\nclick Pirun.Owari\nclick MsgBox.No\nwait 1000\nstate after\n");
  EXPECT_EQ(no.exit_code, 0);
  EXPECT_TRUE(no.State("after").Bool("Running"));
  EXPECT_TRUE(no.State("after").Bool("Pirun.Visible"));
  EXPECT_FALSE(no.State("after").Bool("Pirun.Timer2.Enabled"));  // it was stopped before
}

TEST(MainWindowExplanationTest, TheBoxHoldsTheFiveLinesAndTheChartIsBlankBehindIt) {
  ProgramRun run(
      "wait 400\nclick Pirun.Setumei\nstate box\nscreenshot box\nclick MsgBox.OK\n"
      "state after\n");
  const auto& box = run.State("box");
  EXPECT_TRUE(box.Bool("MsgBox.Visible"));
  EXPECT_EQ(box.Str("MsgBox.Title"), "プログラムのせつめい");
  EXPECT_EQ(box.Str("MsgBox.Text"),
            "せってい：めもりのつけかた、センサーの\r"
            "　　　　　しゅるいをきめます。\r"
            "リセット：そくていデータをけします。\r"
            "スタート：そくていをはじめます。\r"
            "おわる　：しゅうりょうします。\r");
  // The chart area (x 100 to 500) is black where the box does not cover it.
  const auto& shot = run.Shot("box");
  for (int x : {101, 150, 480}) {
    for (int y : {5, 390}) {
      EXPECT_EQ(shot.At(x, y), (machine::Rgb{0, 0, 0})) << x << "," << y;
    }
  }
  EXPECT_FALSE(run.State("after").Bool("MsgBox.Visible"));
  EXPECT_EQ(run.State("after").Num("SampleCount"), 0);
}

// The texts where a converter may pick the wrong code (the degree sign, the wave dash,
// the full-width blank and question mark, the half-width "!"), as code page 932 has them;
// the box's silence in the very bytes that start-up prints.
TEST(MainWindowTextsTest, ShiftJisBytes) {
  const screens::WindowTexts& t = screens::Texts();
  const std::pair<const std::string*, const char*> cases[] = {
      {&t.celsius, "℃"},
      {&t.seconds, "秒"},
      {&t.air_option, "きおんセンサー  （～５０）"},
      {&t.quit_question, "本当に終了しますか？"},
      {&t.box_silent, "ぴるんが接続されていません!"},
  };
  for (const auto& [text, utf8] : cases) EXPECT_EQ(*text, machine::Utf8ToSjis(utf8)) << utf8;
  EXPECT_EQ(t.box_silent, core::Texts().not_connected);
  // The last line of the explanation: a full-width blank before the colon, then CR.
  const std::string last = machine::Utf8ToSjis("おわる　：しゅうりょうします。\r");
  ASSERT_GE(t.explanation.size(), last.size());
  EXPECT_EQ(t.explanation.substr(t.explanation.size() - last.size()), last);
}

}  // namespace
}  // namespace apptest
