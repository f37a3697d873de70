#include "host/headless/headless_front_end.h"

#include <gtest/gtest.h>

#include <memory>

namespace host {
namespace {

std::unique_ptr<HeadlessFrontEnd> Make(const char* script, platform::VirtualClock& clock) {
  auto parsed = ParseScript(script);
  EXPECT_TRUE(parsed.ok()) << parsed.status.error;
  return std::make_unique<HeadlessFrontEnd>(std::move(parsed.commands), clock, nullptr);
}

constexpr platform::Nanos kMs = platform::kNanosPerMilli;

TEST(HeadlessFrontEndTest, AWaitAnswersEveryDeadlineUpToItsTargetThenGoesOn) {
  platform::VirtualClock clock;
  auto fe = Make("wait 100\nclick F.B\n", clock);
  EXPECT_FALSE(fe->WaitEvent(30 * kMs).has_value());
  EXPECT_EQ(clock.Now(), 30 * kMs);
  EXPECT_FALSE(fe->WaitEvent(100 * kMs).has_value()) << "a deadline on the target is delivered";
  EXPECT_EQ(clock.Now(), 100 * kMs);
  const auto click = fe->WaitEvent(130 * kMs);  // beyond the target: the next command
  ASSERT_TRUE(click.has_value());
  EXPECT_EQ(click->kind, machine::InputEvent::Kind::kScriptClick);
  EXPECT_EQ(click->text, "F.B");
  EXPECT_EQ(click->line, 2);
  EXPECT_EQ(clock.Now(), 100 * kMs);
  for (int i = 0; i < 2; ++i) {
    const auto end = fe->WaitEvent(machine::kNoDeadline);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->kind, machine::InputEvent::Kind::kEndOfInput);
  }
  EXPECT_TRUE(fe->Finished());
  EXPECT_EQ(fe->ExitCode(), 0);
}

TEST(HeadlessFrontEndTest, WaitingWithoutDeadlinesJumpsAndCostsNoRealTime) {
  platform::VirtualClock clock;
  auto fe =
      Make("wait 5000000\nwait 1\nkey Alt+Y\ntype あ\nscreenshot a.png\nstate b.json\n", clock);
  const auto key = fe->WaitEvent(machine::kNoDeadline);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(clock.Now(), 5'000'001 * kMs);
  EXPECT_EQ(key->kind, machine::InputEvent::Kind::kKey);
  EXPECT_TRUE(key->alt);
  EXPECT_EQ(key->ch, 'y');
  EXPECT_EQ(key->line, 3);
  const machine::InputEvent::Kind kinds[] = {machine::InputEvent::Kind::kText,
                                             machine::InputEvent::Kind::kScriptScreenshot,
                                             machine::InputEvent::Kind::kScriptState};
  const char* texts[] = {"あ", "a.png", "b.json"};
  for (int i = 0; i < 3; ++i) {
    const auto ev = fe->WaitEvent(machine::kNoDeadline);
    ASSERT_TRUE(ev.has_value());
    EXPECT_EQ(ev->kind, kinds[i]);
    EXPECT_EQ(ev->text, texts[i]);
  }
}

TEST(HeadlessFrontEndTest, AWaitCountsFromWhereAHandlerLeftTheClock) {
  platform::VirtualClock clock;
  auto fe = Make("click F.B\nwait 100\n", clock);
  ASSERT_TRUE(fe->WaitEvent(machine::kNoDeadline).has_value());
  clock.Advance(40 * kMs);  // a slow handler
  EXPECT_FALSE(fe->WaitEvent(50 * kMs).has_value());
  EXPECT_EQ(clock.Now(), 50 * kMs);
  EXPECT_FALSE(fe->WaitEvent(140 * kMs).has_value());
  EXPECT_EQ(fe->WaitEvent(141 * kMs)->kind, machine::InputEvent::Kind::kEndOfInput);
  EXPECT_EQ(clock.Now(), 140 * kMs);
}

TEST(HeadlessFrontEndTest, AScriptErrorEndsTheInputAndNamesTheLine) {
  platform::VirtualClock clock;
  auto fe = Make("click F.Nope\nwait 100\nclick F.B\n", clock);
  const auto ev = fe->WaitEvent(machine::kNoDeadline);
  fe->ScriptError(ev->line, "no control F.Nope");
  fe->ScriptError(3, "a later error is not recorded");
  EXPECT_EQ(fe->Error(), "line 1: no control F.Nope");
  EXPECT_EQ(fe->ExitCode(), 1);
  EXPECT_EQ(fe->WaitEvent(machine::kNoDeadline)->kind, machine::InputEvent::Kind::kEndOfInput);
  EXPECT_EQ(clock.Now(), 0) << "the rest of the script does not run";
}

TEST(HeadlessFrontEndTest, KeepsTheLastFrame) {
  platform::VirtualClock clock;
  auto fe = Make("", clock);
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
