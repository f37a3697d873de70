// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Feeds hand-set temperature series to core::CheckRules and records what it sends to the message
// panel, then checks core::RuleInterval by itself. AddRule fills the next rule slot of a State,
// and Fire runs the rules on its own copy, so one State can serve several pairs of samples. The
// recorder keeps calls in order, so a test can check their sequence too.
struct Shown {
  std::string text;
  int colour;
  int64_t interval_ms;
};

class RecordingPanel : public core::MessagePanel {
 public:
  void ShowMessage(const std::string& text, int colour, int64_t interval_ms) override {
    shown.push_back({text, colour, interval_ms});
  }
  std::vector<Shown> shown;
};

// RuleCount is raised before it is used as the index, so the first rule lands in slot 1 and slot 0
// is left alone. The caller must keep the count within the table.
void AddRule(core::State& s, bool rising, int16_t threshold, int16_t seconds, int16_t colour,
             std::string text) {
  const int n = ++s.RuleCount;
  s.RuleTable[n] = {static_cast<int16_t>(rising ? -1 : 0), threshold, seconds, colour};
  s.RuleText[n] = std::move(text);
}

// Fires the rules of `s` on a series whose two newest samples are `previous`, `current`.
std::vector<Shown> Fire(core::State s, float previous, float current) {
  s.TempSeries[0] = 0;
  s.TempSeries[1] = previous;
  s.TempSeries[2] = current;
  s.SampleCount = 3;
  RecordingPanel panel;
  core::CheckRules(s, panel);
  return panel.shown;
}

// Reaching the threshold counts as crossing it, starting on it does not: 2400 to 2500 fires the
// rising rule, 2500 to 2600 does not.
TEST(CheckRulesTest, FiresOnlyWhenCrossingInItsDirection) {
  core::State rising;
  AddRule(rising, true, 2500, 10, 12, "warm");
  core::State falling;
  AddRule(falling, false, 500, 8, 9, "cold");
  struct Case {
    const core::State* state;
    float previous, current;
    bool fires;
  } cases[] = {
      {&rising, 2400, 2500, true},  {&rising, 2300, 2700, true},  {&rising, 2500, 2600, false},
      {&rising, 2600, 2700, false}, {&rising, 2400, 2450, false}, {&rising, 2600, 2400, false},
      {&falling, 600, 500, true},   {&falling, 700, 300, true},   {&falling, 500, 400, false},
      {&falling, 400, 600, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Fire(*c.state, c.previous, c.current).size(), c.fires ? 1u : 0u)
        << c.previous << " -> " << c.current;
  }
}

TEST(CheckRulesTest, EveryFiringIsShownInSlotOrderSoTheHighestSlotStays) {
  core::State s;
  AddRule(s, true, 2000, 5, 3, "first");
  AddRule(s, false, 100, 9, 4, "never");
  AddRule(s, true, 2500, 70, 13, "second");
  const auto shown = Fire(s, 1900, 2600);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "first");
  EXPECT_EQ(shown[1].text, "second");
  EXPECT_EQ(shown[1].colour, 13);
  EXPECT_EQ(shown[1].interval_ms, 70000);  // beyond 65 s, honoured in full
}

TEST(CheckRulesTest, NeedsTwoSamplesAndAtLeastOneRule) {
  core::State s;
  // The lone sample of 100 is already above this threshold of 0, so silence here comes from having
  // no earlier sample to compare.
  AddRule(s, true, 0, 1, 1, "x");
  s.TempSeries[0] = 100;
  s.SampleCount = 1;
  RecordingPanel panel;
  core::CheckRules(s, panel);
  EXPECT_TRUE(panel.shown.empty());

  core::State no_rules;
  EXPECT_TRUE(Fire(no_rules, -100, 100).empty());
}

TEST(RuleIntervalTest, SecondsTimesAThousandNeverNegative) {
  EXPECT_EQ(core::RuleInterval(10), 10000);
  EXPECT_EQ(core::RuleInterval(0), 0);
  EXPECT_EQ(core::RuleInterval(32767), 32767000);
  EXPECT_EQ(core::RuleInterval(-5), 0);
}

}  // namespace
