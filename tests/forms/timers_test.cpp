// SPDX-License-Identifier: GPL-2.0-or-later
#include "forms/timers.h"

#include <gtest/gtest.h>

#include <vector>

#include "harness.h"

namespace forms_test {
namespace {

using forms::ControlKind;

// Deadline k of an interval of n ticks, straight from the definition.
platform::Nanos Expected(int64_t k, int64_t n) {
  return static_cast<platform::Nanos>(static_cast<__int128>(k) * n * 10'000'000'000 / 564);
}

TEST(TimerTicksTest, IntervalsGoToTheNearestTickTiesToEvenAtLeastOne) {
  const struct {
    int64_t ms, ticks;
  } cases[] = {
      {1, 1},        {17, 1},        {27, 2},
      {200, 11},     {500, 28},      {1000, 56},
      {1250, 70},   // 70.5: the even neighbour
      {3750, 212},  // 211.5
      {65535, 3696}, {100000, 5640}, {3'600'000, 203040},
  };
  for (const auto& c : cases) EXPECT_EQ(forms::TicksForInterval(c.ms), c.ticks) << c.ms << " ms";
}

TEST(TimerTicksTest, DeadlinesAreCountedFromTheStartAndNeverDrift) {
  const platform::Nanos start = 123'456'789;
  forms::TimerSchedule s(start, 200);
  EXPECT_EQ(s.NextDeadline(), start + 195'035'460);
  for (int k = 1; k <= 10'000; ++k) {
    ASSERT_EQ(s.NextDeadline(), start + Expected(k, 11)) << "deadline " << k;
    s.SkipPast(s.NextDeadline());
  }
  // Deadline 10000 is 110000 ticks of 1/56.4 s after the start, to the nanosecond.
  EXPECT_EQ(Expected(10'000, 11), 1'950'354'609'929);
  EXPECT_EQ(s.NextDeadline(), start + Expected(10'001, 11));
  // Far from the start (about 1000 days of 500 ms ticks) still exact.
  forms::TimerSchedule far(0, 500);
  far.SkipPast(Expected(172'800'000, 28) - 1);
  EXPECT_EQ(far.NextDeadline(), Expected(172'800'000, 28));
}

TEST(TimerTicksTest, SkipPastJumpsOverMissedDeadlines) {
  forms::TimerSchedule s(0, 200);
  s.SkipPast(Expected(1, 11));  // exactly on deadline 1: the next is 2
  EXPECT_EQ(s.NextDeadline(), Expected(2, 11));
  s.SkipPast(Expected(5, 11) + 1);  // deadlines 2..5 passed
  EXPECT_EQ(s.NextDeadline(), Expected(6, 11));
  s.SkipPast(0);  // an earlier time changes nothing
  EXPECT_EQ(s.NextDeadline(), Expected(6, 11));
}

// A shown form with one timer; `fires` collects the clock at each tick.
struct TimerForm {
  explicit TimerForm(Harness& h, int64_t interval = 0, bool enabled = true)
      : form(h.AddForm()),
        timer(form.Add({.name = "Timer1",
                        .kind = ControlKind::kTimer,
                        .enabled = enabled,
                        .interval = interval})) {
    timer.on_timer = [this, &h] { fires.push_back(h.clock.Now()); };
    form.Show();
  }
  forms::Form& form;
  forms::Control& timer;
  std::vector<platform::Nanos> fires;
};

TEST(TimerRulesTest, IntervalAndEnabledFollowTheRules) {
  Harness h;
  TimerForm t(h);
  EXPECT_FALSE(t.timer.TimerRunning()) << "interval 0 does not run";

  h.clock.Set(50 * kMs);
  t.timer.SetInterval(200);  // enabled: starts now
  ASSERT_TRUE(t.timer.TimerRunning());
  EXPECT_EQ(t.timer.TimerDeadline(), 50 * kMs + Expected(1, 11));

  h.clock.Set(100 * kMs);
  t.timer.SetEnabled(true);  // already enabled: nothing changes
  EXPECT_EQ(t.timer.TimerDeadline(), 50 * kMs + Expected(1, 11));
  t.timer.SetInterval(200);  // the same interval again still restarts it
  EXPECT_EQ(t.timer.TimerDeadline(), 100 * kMs + Expected(1, 11));

  t.timer.SetEnabled(false);
  EXPECT_FALSE(t.timer.TimerRunning());
  h.clock.Set(300 * kMs);
  t.timer.SetInterval(500);  // disabled: stored, not started
  EXPECT_FALSE(t.timer.TimerRunning());
  h.clock.Set(400 * kMs);
  t.timer.SetEnabled(true);  // a full interval from now
  EXPECT_EQ(t.timer.TimerDeadline(), 400 * kMs + Expected(1, 28));

  t.timer.SetInterval(0);
  EXPECT_FALSE(t.timer.TimerRunning());
  t.timer.SetInterval(100'000);  // above 65535 ms is accepted
  EXPECT_EQ(t.timer.TimerDeadline(), 400 * kMs + Expected(1, 5640));
}

TEST(TimerRulesTest, ATimerRunsOnlyWhileItsFormIsLoaded) {
  Harness h;
  forms::Form& form = h.AddForm();
  forms::Control& timer =
      form.Add({.name = "Timer1", .kind = ControlKind::kTimer, .interval = 200});
  EXPECT_FALSE(timer.TimerRunning());
  h.clock.Set(10 * kMs);
  form.Show();
  EXPECT_EQ(timer.TimerDeadline(), 10 * kMs + Expected(1, 11));
  form.Hide();
  EXPECT_TRUE(timer.TimerRunning()) << "a hidden form's timers go on";
  form.Unload();
  EXPECT_FALSE(timer.TimerRunning());
}

TEST(TimerLoopTest, TicksComeAtTheirDeadlinesFor500And200Ms) {
  Harness h("wait 1200\n");
  forms::Form& form = h.AddForm();
  std::vector<std::pair<char, platform::Nanos>> fires;
  form.Add({.name = "A", .kind = ControlKind::kTimer, .interval = 200}).on_timer = [&] {
    fires.emplace_back('A', h.clock.Now());
  };
  form.Add({.name = "B", .kind = ControlKind::kTimer, .interval = 500}).on_timer = [&] {
    fires.emplace_back('B', h.clock.Now());
  };
  form.Show();
  EXPECT_EQ(h.Run(), 0);
  const std::vector<std::pair<char, platform::Nanos>> expected = {
      {'A', Expected(1, 11)}, {'A', Expected(2, 11)}, {'B', Expected(1, 28)},
      {'A', Expected(3, 11)}, {'A', Expected(4, 11)}, {'A', Expected(5, 11)},
      {'B', Expected(2, 28)}, {'A', Expected(6, 11)}};
  EXPECT_EQ(fires, expected);
}

TEST(TimerLoopTest, ASlowHandlerFiresOnceAndSkipsTheMissedDeadlines) {
  Harness h("wait 2000\n");
  TimerForm t(h, 200);
  t.timer.on_timer = [&] {
    t.fires.push_back(h.clock.Now());
    h.clock.Advance(500 * kMs);  // a handler that takes 500 ms
  };
  h.Run();
  const std::vector<platform::Nanos> expected = {Expected(1, 11), Expected(4, 11), Expected(7, 11),
                                                 Expected(10, 11)};
  EXPECT_EQ(t.fires, expected);
}

TEST(TimerLoopTest, TicksDueUnderAMessageBoxAreLost) {
  // The box opens at 100 ms and is closed at 1100 ms; deadlines 1..5 fall inside.
  Harness h("wait 100\nclick F.Ask\nwait 1000\nclick MsgBox.OK\nwait 300\n");
  TimerForm t(h, 200);
  forms::MsgBoxResult answer = forms::MsgBoxResult::kNone;
  t.form
      .Add({.name = "Ask",
            .kind = ControlKind::kCommandButton,
            .top = 1,
            .left = 1,
            .height = 3,
            .width = 8})
      .on_click = [&] { answer = h.runtime->MsgBox("hello", forms::MsgBoxButtons::kOk); };
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(answer, forms::MsgBoxResult::kOk);
  const std::vector<platform::Nanos> expected = {Expected(6, 11), Expected(7, 11)};
  EXPECT_EQ(t.fires, expected);
}

TEST(TimerLoopTest, AnIdleLoopWakesOnlyForItsTimer) {
  Harness h("wait 10000\n");
  TimerForm t(h, 200);
  h.Run();
  EXPECT_EQ(t.fires.size(), 51u);  // deadlines 1..51 lie within 10 s
  // One wake-up per tick, and one that ends the wait and finds the script's end.
  EXPECT_EQ(h.runtime->WakeUps(), 52u);
}

}  // namespace
}  // namespace forms_test
