// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/headless/headless_front_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/runtime.h"
#include "host/headless/script.h"
#include "machine/graphics_plane.h"
#include "machine/text_console.h"
#include "machine/text_plane.h"
#include "tests/support/program_run.h"

namespace host {
namespace {

constexpr platform::Nanos kMs = platform::kNanosPerMilli;

// A script run against a form "F" with a button "B" that logs each click with the clock's
// time, and a host that logs each request.
struct Script : machine::HostRequests, forms::ControlFinder {
  explicit Script(const char* script) {
    auto parsed = ParseScript(script);
    EXPECT_TRUE(parsed.ok()) << parsed.error();
    fe = std::make_unique<HeadlessFrontEnd>(
        parsed.ok() ? std::move(*parsed) : std::vector<ScriptCommand>{}, clock, *this, *this,
        HeadlessFrontEnd::Frames::kEvery, nullptr);
    runtime = std::make_unique<forms::Runtime>(clock, *fe, *graphics, text, console);
    forms::Form& form = runtime->AddForm({.name = "F", .height = 10, .width = 20});
    form.Add({.name = "B", .kind = forms::ControlKind::kCommandButton}).on_click = [this] {
      log.push_back("click at " + std::to_string(clock.Now() / kMs));
      clock.Advance(click_takes);
    };
    form.Show();
  }
  // The runtime's controls, which the front end clicks.
  forms::FoundControl FindControl(std::string_view form, std::string_view name,
                                  int index) override {
    return runtime->FindControl(form, name, index);
  }
  void Click(forms::Control& control) override { runtime->Click(control); }
  platform::Status WriteState(const std::string& name) override {
    log.push_back("state " + name);
    return platform::Status::Ok();
  }
  platform::Status WriteScreenshot(const std::string& name) override {
    log.push_back("screenshot " + name);
    return platform::Status::Failure("cannot write " + name);
  }
  void Drop(const std::string& path) override { log.push_back("drop " + path); }
  void Resume(const std::string& path) override { log.push_back("resume " + path); }
  // The state's numbers: `numbers`, or what `number_at` says of the clock's time.
  std::optional<double> StateNumber(const std::string& key) override {
    log.push_back("asked " + key + " at " + std::to_string(clock.Now() / kMs));
    if (number_at) return number_at(clock.Now() / kMs);
    return std::nullopt;
  }

  platform::VirtualClock clock;
  std::unique_ptr<machine::GraphicsPlane> graphics = std::make_unique<machine::GraphicsPlane>();
  machine::TextPlane text;
  machine::TextConsole console;
  std::unique_ptr<HeadlessFrontEnd> fe;
  std::unique_ptr<forms::Runtime> runtime;
  std::vector<std::string> log;
  platform::Nanos click_takes = 0;
  std::function<std::optional<double>(int64_t ms)> number_at;
};

machine::InputEvent::Kind KindOf(const std::optional<machine::InputEvent>& ev) {
  EXPECT_TRUE(ev.has_value());
  return ev ? ev->kind : machine::InputEvent::Kind::kEndOfInput;
}

TEST(HeadlessFrontEndTest, AWaitAnswersEveryDeadlineUpToItsTargetThenGoesOn) {
  Script s("wait 100\nclick F.B\n");
  EXPECT_FALSE(s.fe->WaitEvent(30 * kMs).has_value());
  EXPECT_EQ(s.clock.Now(), 30 * kMs);
  EXPECT_FALSE(s.fe->WaitEvent(100 * kMs).has_value()) << "a deadline on the target is delivered";
  EXPECT_EQ(s.clock.Now(), 100 * kMs);
  EXPECT_TRUE(s.log.empty());
  // Beyond the target: the next command, a click, which the front end delivers itself and
  // then hands the loop back.
  EXPECT_FALSE(s.fe->WaitEvent(130 * kMs).has_value());
  EXPECT_EQ(s.log, std::vector<std::string>{"click at 100"});
  EXPECT_EQ(s.clock.Now(), 100 * kMs);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(KindOf(s.fe->WaitEvent(machine::kNoDeadline)),
              machine::InputEvent::Kind::kEndOfInput);
  }
  EXPECT_TRUE(s.fe->Finished());
  EXPECT_EQ(s.fe->ExitCode(), 0);
}

TEST(HeadlessFrontEndTest, KeysAndTextAreInputStateAndDropGoToTheHost) {
  Script s("wait 5000000\nwait 1\nkey Alt+Y\ntype あ\nstate b.json\ndrop r.csv\nstate c.json\n");
  const auto key = s.fe->WaitEvent(machine::kNoDeadline);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(s.clock.Now(), 5'000'001 * kMs) << "waiting without deadlines jumps";
  EXPECT_EQ(key->kind, machine::InputEvent::Kind::kKey);
  EXPECT_TRUE(key->alt);
  EXPECT_EQ(key->ch, 'y');
  const auto text = s.fe->WaitEvent(machine::kNoDeadline);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->kind, machine::InputEvent::Kind::kText);
  EXPECT_EQ(text->text, "あ");
  // The state is written and the drop delivered in one call; the loop then runs.
  EXPECT_FALSE(s.fe->WaitEvent(machine::kNoDeadline).has_value());
  EXPECT_EQ(s.log, (std::vector<std::string>{"state b.json", "drop r.csv"}));
  EXPECT_EQ(KindOf(s.fe->WaitEvent(machine::kNoDeadline)), machine::InputEvent::Kind::kEndOfInput);
  EXPECT_EQ(s.log.back(), "state c.json");
}

TEST(HeadlessFrontEndTest, AWaitCountsFromWhereAHandlerLeftTheClock) {
  Script s("click F.B\nwait 100\n");
  s.click_takes = 40 * kMs;  // a slow handler
  EXPECT_FALSE(s.fe->WaitEvent(machine::kNoDeadline).has_value());
  EXPECT_FALSE(s.fe->WaitEvent(50 * kMs).has_value());
  EXPECT_EQ(s.clock.Now(), 50 * kMs);
  EXPECT_FALSE(s.fe->WaitEvent(140 * kMs).has_value());
  EXPECT_EQ(KindOf(s.fe->WaitEvent(141 * kMs)), machine::InputEvent::Kind::kEndOfInput);
  EXPECT_EQ(s.clock.Now(), 140 * kMs);
}

TEST(HeadlessFrontEndTest, AScriptErrorEndsTheInputAndNamesTheLine) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"click F.Nope\nwait 100\nclick F.B\n", "line 1: no control F.Nope"},
      {"state a\nscreenshot x.png\nwait 100\nclick F.B\n", "line 2: cannot write x.png"},
  };
  for (const auto& c : cases) {
    Script s(c.script);
    EXPECT_EQ(KindOf(s.fe->WaitEvent(machine::kNoDeadline)), machine::InputEvent::Kind::kEndOfInput)
        << c.script;
    EXPECT_EQ(s.fe->Error(), c.error);
    EXPECT_EQ(s.fe->ExitCode(), 1);
    EXPECT_EQ(KindOf(s.fe->WaitEvent(machine::kNoDeadline)),
              machine::InputEvent::Kind::kEndOfInput);
    EXPECT_EQ(s.clock.Now(), 0) << "the rest of the script does not run";
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "click at 0"), 0);
  }
}

// `until` against a number that grows by one every 100 ms from 0 (or stands still): the
// loop's deadlines every 100 ms, as a timer's would be. The script goes on at the first
// call that sees the condition hold, never later, and the wait after it runs whole; past
// the limit it is an error naming the line; a key with no number stops it at once.
TEST(HeadlessFrontEndTest, UntilGoesOnAsSoonAsTheStateHoldsAndFailsPastItsLimit) {
  const auto growing = [](int64_t ms) -> std::optional<double> { return ms / 100; };
  const auto still = [](int64_t) -> std::optional<double> { return 1; };
  const auto none = [](int64_t) -> std::optional<double> { return std::nullopt; };
  const struct {
    const char* name;
    const char* script;  // each one waits 200 ms after the until, then clicks
    std::function<std::optional<double>(int64_t)> number;
    int64_t held_at;  // -1: never
    int64_t ended_at;
    const char* error;
  } cases[] = {
      {"holds after three turns", "until N >= 3 within 1000\nwait 200\nclick F.B\n", growing, 300,
       500, ""},
      {"holds at once", "until N < 1 within 1000\nwait 200\nclick F.B\n", growing, 0, 200, ""},
      {"holds on the limit", "until N == 5 within 500\nwait 200\nclick F.B\n", growing, 500, 700,
       ""},
      {"never holds", "wait 0\nuntil N >= 3 within 250\nwait 200\nclick F.B\n", still, -1, 250,
       "line 2: N >= 3 did not hold within 250 ms (N was 1)"},
      {"no such number", "until N != 0.5 within 250\nwait 200\nclick F.B\n", none, -1, 0,
       "line 1: the state has no number N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Script s(c.script);
    s.number_at = c.number;
    for (int64_t deadline = 100; deadline <= 2000 && !s.fe->Finished(); deadline += 100) {
      const auto ev = s.fe->WaitEvent(deadline * kMs);
      if (ev) {
        EXPECT_EQ(ev->kind, machine::InputEvent::Kind::kEndOfInput);
      }
    }
    EXPECT_EQ(s.fe->Error(), c.error);
    EXPECT_EQ(s.fe->ExitCode(), *c.error == 0 ? 0 : 1);
    EXPECT_EQ(s.clock.Now(), c.ended_at * kMs);
    const auto clicked = std::find_if(s.log.begin(), s.log.end(),
                                      [](const std::string& l) { return l.starts_with("click"); });
    if (c.held_at < 0) {
      EXPECT_EQ(clicked, s.log.end());
    } else {
      ASSERT_NE(clicked, s.log.end());
      EXPECT_EQ(*clicked, "click at " + std::to_string(c.held_at + 200));
      // Asked once a call, and never again once it held.
      EXPECT_EQ(std::count_if(s.log.begin(), s.log.end(),
                              [](const std::string& l) { return l.starts_with("asked N"); }),
                c.held_at / 100 + 1);
    }
  }
}

// The whole program: recording, `until` goes on at the sample that makes the count, long
// before its limit.
TEST(HeadlessFrontEndTest, UntilWaitsForTheProgramsSamples) {
  support::ProgramRun run(
      "wait 400\nclick Pirun.Start\nuntil SampleCount >= 20 within 60000\nstate counted\n");
  ASSERT_EQ(run.exit_code, 0);
  const auto& counted = run.State("counted");
  EXPECT_EQ(counted.Num("SampleCount"), 20);
  EXPECT_LT(counted.Num("Clock"), 30000) << "went on at the limit, not at the count";
}

TEST(HeadlessFrontEndTest, KeepsTheLastFrame) {
  Script s("");
  HeadlessFrontEnd* fe = s.fe.get();
  EXPECT_EQ(fe->LastFrame(), nullptr);
  auto frame = std::make_unique<machine::RgbFrame>();
  frame->bytes[5] = 42;
  fe->Present(*frame);
  ASSERT_NE(fe->LastFrame(), nullptr);
  EXPECT_EQ(fe->LastFrame()->bytes[5], 42);
  EXPECT_EQ(fe->PresentCount(), 1);
}

}  // namespace
}  // namespace host
