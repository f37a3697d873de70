// SPDX-License-Identifier: GPL-2.0-or-later
// Threshold messages through the whole program, headless: the rules of ONDO.TXT fire on
// the samples that cross their thresholds, the message shows in place of the explanation
// button on the rule's colour, and Timer3 ends it after the rule's display time.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/sensor_tables.h"
#include "machine/sjis.h"
#include "tests/app/run_model.h"
#include "tests/support/golden.h"
#include "tests/support/program_run.h"

namespace apptest {
namespace {

// 20 degrees, then 26 from 15 s, then 21 from 30 s. Measuring from 0.4 s, sample 30 (at
// 15.29 s) is the first at 26 and sample 60 (at 30.19 s) the first at 21.
Steps RiseAndFall() {
  Steps steps{15, {}};
  for (int degrees : {20, 26, 21}) steps.bytes.push_back(AirByte(degrees));
  return steps;
}
const Nanos kRise = TickTime(400 * kMs, 30);
const Nanos kFall = TickTime(400 * kMs, 60);
int64_t Ms(Nanos t) {
  return t / kMs;
}

std::map<std::string, std::string> Settings(const std::string& rules_utf8) {
  return {{"ONDO.TXT", machine::Utf8ToSjis(rules_utf8)}};
}

void ExpectShowing(const support::Snapshot& s, const std::string& text, int colour, int interval) {
  EXPECT_TRUE(s.Bool("Pirun.Text2.Visible"));
  EXPECT_FALSE(s.Bool("Pirun.Setumei.Visible"));
  EXPECT_EQ(s.Str("Pirun.Text2.Text"), text);
  EXPECT_EQ(s.Num("Pirun.Text2.BackColor"), colour);
  EXPECT_EQ(s.Num("Pirun.Timer3.Interval"), interval);
  EXPECT_TRUE(s.Bool("Pirun.Timer3.Enabled"));
}

void ExpectIdle(const support::Snapshot& s) {
  EXPECT_FALSE(s.Bool("Pirun.Text2.Visible"));
  EXPECT_TRUE(s.Bool("Pirun.Setumei.Visible"));
}

TEST(ThresholdMessagesTest, RisingAndFallingFireAndEndAfterTheirTime) {
  const TempFile scenario("rise_fall.txt", RiseAndFall().Text());
  Script script;
  script.At(400, "click Pirun.Start")
      .At(Ms(kRise) - 50, "state before_rise")
      .At(Ms(kRise) + 50, "state risen\nscreenshot risen")
      .At(Ms(kRise) + 9950, "state risen_late")
      .At(Ms(kRise) + 10050, "state rise_over")
      .At(Ms(kFall) - 50, "state still_over")  // 26 all along: no new firing
      .At(Ms(kFall) + 50, "state fallen")
      .At(Ms(kFall) + 5050, "state fall_over");
  ProgramRun run(script.Text(), {scenario.SimOption()},
                 Settings("U25T10C12\r\nあつくなってきたよ\r\nD22T5C9\r\nさむくなってきたよ\r\n"));
  ASSERT_EQ(run.exit_code, 0);
  const auto& risen = run.State("risen");
  ASSERT_EQ(risen.Num("SampleCount"), 30);
  EXPECT_EQ(risen.state->TempSeries[28], 2000);
  EXPECT_EQ(risen.state->TempSeries[29], 2600);
  ExpectIdle(run.State("before_rise"));
  ExpectShowing(risen, "あつくなってきたよ", 12, 10000);
  // The message box covers rows 6 to 11 of the panel, the explanation button among them,
  // on the rule's colour; the page shows the jump to 26 degrees.
  support::ExpectMatchesGolden(run.Shot("risen"), "program_threshold_message");
  ExpectShowing(run.State("risen_late"), "あつくなってきたよ", 12, 10000);
  ExpectIdle(run.State("rise_over"));
  EXPECT_FALSE(run.State("rise_over").Bool("Pirun.Timer3.Enabled"));
  ExpectIdle(run.State("still_over"));
  ExpectShowing(run.State("fallen"), "さむくなってきたよ", 9, 5000);
  ExpectIdle(run.State("fall_over"));
}

// Rules over the rise to 26 and the fall to 21, each case looked at some moments after
// the rise or the fall: what the message shows then, or nothing (an empty text).
//  - both rules fire on the jump from 20 to 26: the higher slot stays, with its colour and
//    its time, whatever the order of the thresholds;
//  - 70 seconds lie beyond the 65535 ms of an old timer and are honoured in full; the
//    colour 20 is brought into the palette as 4;
//  - a rule without a display time leaves Timer3 enabled but not running: its message
//    stays until a later firing with a display time has run out.
TEST(ThresholdMessagesTest, WhatShowsAfterTheRiseAndTheFall) {
  struct Look {
    Nanos from;  // kRise or kFall
    int64_t after_ms;
    const char* text;  // "" when no message shows
    int colour = 0, interval = 0;
  };
  struct Case {
    const char* name;
    const char* rules;
    std::vector<Look> looks;
  };
  const Case cases[] = {
      {"higher slot wins",
       "U25T10C12\r\nfirst\r\nU24T20C3\r\nsecond\r\n",
       {{kRise, 50, "second", 3, 20000}, {kRise, 19950, "second", 3, 20000}, {kRise, 20050, ""}}},
      {"long time, colour out of range",
       "U25T70C20\r\nながいよ\r\n",
       {{kRise, 69950, "ながいよ", 4, 70000}, {kRise, 70050, ""}}},
      {"no display time",
       "U25T0C12\r\nずっと\r\nD22T3C9\r\nさんびょう\r\n",
       {{kRise, 50, "ずっと", 12, 0},
        {kFall, -50, "ずっと", 12, 0},
        {kFall, 2950, "さんびょう", 9, 3000},
        {kFall, 3050, ""}}},
  };
  const TempFile scenario("rise_fall.txt", RiseAndFall().Text());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script script;
    script.At(400, "click Pirun.Start");
    for (size_t i = 0; i < c.looks.size(); ++i) {
      script.At(Ms(c.looks[i].from) + c.looks[i].after_ms, "state look" + std::to_string(i));
    }
    ProgramRun run(script.Text(), {scenario.SimOption()}, Settings(c.rules));
    ASSERT_EQ(run.exit_code, 0);
    for (size_t i = 0; i < c.looks.size(); ++i) {
      const Look& look = c.looks[i];
      SCOPED_TRACE(look.after_ms);
      const auto& state = run.State("look" + std::to_string(i));
      if (*look.text == 0) {
        ExpectIdle(state);
      } else {
        ExpectShowing(state, look.text, look.colour, look.interval);
      }
    }
  }
}

// The end of a message falls due under a message box: that tick is lost and the message
// goes at Timer3's following tick, one display time later.
TEST(ThresholdMessagesTest, TickUnderAMessageBoxIsLostTheNextOneEndsIt) {
  const TempFile scenario("rise.txt", RiseAndFall().Text());
  struct Box {
    const char* before;  // what happens after the rise, before the box
    const char* open;
    const char* close;
  };
  const Box boxes[] = {
      {"", "click Pirun.Owari", "click MsgBox.No"},
      {"click Pirun.Start", "click Pirun.DataReset", "click MsgBox.No"},
  };
  for (const Box& box : boxes) {
    SCOPED_TRACE(box.open);
    Script script;
    script.At(400, "click Pirun.Start")
        .At(Ms(kRise) + 500, box.before)
        .At(Ms(kRise) + 2000, box.open)
        .At(Ms(kRise) + 4000, std::string("state boxed\n") + box.close)
        .At(Ms(kRise) + 5950, "state late")
        .At(Ms(kRise) + 6050, "state over");
    ProgramRun run(script.Text(), {scenario.SimOption()}, Settings("U25T3C12\r\nみじかい\r\n"));
    EXPECT_TRUE(run.State("boxed").Bool("MsgBox.Visible"));
    ExpectShowing(run.State("boxed"), "みじかい", 12, 3000);
    ExpectShowing(run.State("late"), "みじかい", 12, 3000);
    ExpectIdle(run.State("over"));
  }
}

// The step from the first sample to the second is never tested: 20 then 26 at once.
TEST(ThresholdMessagesTest, NothingIsTestedBeforeTheThirdSample) {
  Steps steps{1, {AirByte(20), AirByte(26)}};
  const TempFile scenario("early.txt", steps.Text());
  ProgramRun run("wait 400\nclick Pirun.Start\nwait 5000\nstate s\n", {scenario.SimOption()},
                 Settings("U25T10C12\r\nearly\r\n"));
  const auto& s = run.State("s");
  ASSERT_GE(s.Num("SampleCount"), 10);
  EXPECT_EQ(s.state->TempSeries[0], 2000);
  EXPECT_EQ(s.state->TempSeries[1], 2600);
  ExpectIdle(s);
}

}  // namespace
}  // namespace apptest
