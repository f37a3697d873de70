// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/headless/headless_front_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/runtime.h"
#include "host/headless/script.h"
#include "machine/graphics_plane.h"
#include "machine/text_console.h"
#include "machine/text_plane.h"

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

  platform::VirtualClock clock;
  std::unique_ptr<machine::GraphicsPlane> graphics = std::make_unique<machine::GraphicsPlane>();
  machine::TextPlane text;
  machine::TextConsole console;
  std::unique_ptr<HeadlessFrontEnd> fe;
  std::unique_ptr<forms::Runtime> runtime;
  std::vector<std::string> log;
  platform::Nanos click_takes = 0;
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
