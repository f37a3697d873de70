// SPDX-License-Identifier: GPL-2.0-or-later
// The voice's rules, as the front end receives them: which messages stand and in which
// order, which replace which, when a note fades and how many are kept. Each case is a short
// history of messages told, time passing and lines dismissed, and the list the front end is
// left to draw.

#include "app/host_voice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/host_messages.h"
#include "platform/clock.h"

namespace apptest {
namespace {

namespace says = messages::says;
using platform::kNanosPerMilli;

// Keeps the last list of the host's messages it was handed: what a window would draw.
class DrawnList : public machine::FrontEnd {
 public:
  std::optional<machine::InputEvent> WaitEvent(platform::Nanos) override { return std::nullopt; }
  void Present(const machine::RgbFrame&) override {}
  void ShowOverlay(machine::OverlayOwner owner,
                   const std::vector<machine::OverlayItem>& items) override {
    if (owner == machine::OverlayOwner::kMessages) drawn = items;
  }
  std::vector<machine::OverlayItem> drawn;
};

// One step of a history. Messages are named by a letter: a fault about nothing in
// particular ("settings refused"), a note about nothing ("settings read"), or the saving's
// fault and its note that saving works again, which share a subject.
struct Step {
  enum class Do {
    kFault,       // name: a fault that stands alone
    kNote,        // name: a note that stands alone
    kSaveFailed,  // name: the saving's fault
    kSavedAgain,  // name: the saving's note
    kWait,        // millis
    kDismiss,     // name: the line of that name, clicked away by its id
    kWithdraw,    // the saving's message, its cause gone
  };
  Do what;
  std::string name;
  int millis = 0;
};

using enum Step::Do;

// The text the front end shows for the message `name` told as `what`.
std::string Text(Step::Do what, const std::string& name) {
  switch (what) {
    case kFault:
      return messages::FillIn(says::kSettingsRefused.japanese, {name, "", "x"},
                              messages::Language::kJapanese);
    case kNote:
      return messages::FillIn(says::kSettingsRead.japanese, {name, "y"},
                              messages::Language::kJapanese);
    case kSaveFailed:
      return messages::FillIn(says::kSaveFailed.japanese, {name}, messages::Language::kJapanese);
    case kSavedAgain:
      return messages::FillIn(says::kSavedAgain.japanese, {name}, messages::Language::kJapanese);
    default:
      return {};
  }
}

struct Case {
  const char* what;
  std::vector<Step> steps;
  // What the front end is left to draw, first line first: each a message as told.
  std::vector<std::pair<Step::Do, std::string>> drawn;
};

// `count` steps of `what`, named prefix0, prefix1, ...
std::vector<Step> Many(Step::Do what, const std::string& prefix, int count) {
  std::vector<Step> steps;
  steps.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) steps.push_back({what, prefix + std::to_string(i)});
  return steps;
}
std::vector<Step> Then(std::vector<Step> first, const std::vector<Step>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}
// The drawn list of `count` messages of `what` named prefix0.., the newest (last) first.
std::vector<std::pair<Step::Do, std::string>> NewestFirst(Step::Do what, const std::string& prefix,
                                                          int from, int count) {
  std::vector<std::pair<Step::Do, std::string>> list;
  for (int i = from + count - 1; i >= from; --i)
    list.emplace_back(what, prefix + std::to_string(i));
  return list;
}

constexpr int kKept = static_cast<int>(app::HostVoice::kStandingKept);
static_assert(kKept >= 12, "at least twelve messages stand");

TEST(HostVoiceTest, WhatStandsFadesReplacesAndIsKept) {
  const Case cases[] = {
      {"a note stands for six seconds of the program's clock, not three",
       {{kNote, "a"}, {kWait, "", 3500}},
       {{kNote, "a"}}},
      {"a note stands just short of six seconds",
       {{kNote, "a"}, {kWait, "", 5999}},
       {{kNote, "a"}}},
      {"a note is gone at six seconds", {{kNote, "a"}, {kWait, "", 6000}}, {}},
      {"a fault outlasts any wait", {{kFault, "f"}, {kWait, "", 600'000}}, {{kFault, "f"}}},
      {"each note fades on its own time",
       {{kNote, "a"}, {kWait, "", 4000}, {kNote, "b"}, {kWait, "", 3000}},
       {{kNote, "b"}}},
      {"faults first, newest first, then the notes, newest first",
       {{kNote, "n1"}, {kFault, "f1"}, {kNote, "n2"}, {kFault, "f2"}},
       {{kFault, "f2"}, {kFault, "f1"}, {kNote, "n2"}, {kNote, "n1"}}},
      {"saving works again: its note takes the fault's place",
       {{kFault, "f"}, {kSaveFailed, "disk full"}, {kSavedAgain, "run.csv"}},
       {{kFault, "f"}, {kSavedAgain, "run.csv"}}},
      {"a newer fault of a subject takes the place of the older",
       {{kSaveFailed, "one"}, {kSaveFailed, "two"}},
       {{kSaveFailed, "two"}}},
      {"messages about nothing in particular stand side by side",
       {{kFault, "a"}, {kFault, "b"}},
       {{kFault, "b"}, {kFault, "a"}}},
      {"a withdrawn cause takes its fault away, and only it",
       {{kFault, "f"}, {kSaveFailed, "disk full"}, {kWithdraw, ""}},
       {{kFault, "f"}}},
      {"a fault dismissed by its id goes, the others stay",
       {{kFault, "a"}, {kFault, "b"}, {kFault, "c"}, {kDismiss, "b"}},
       {{kFault, "c"}, {kFault, "a"}}},
      {"a note dismissed goes before its time",
       {{kNote, "n"}, {kFault, "f"}, {kDismiss, "n"}},
       {{kFault, "f"}}},
      {"twelve notes stand; the next pushes out the oldest", Many(kNote, "n", kKept + 1),
       NewestFirst(kNote, "n", 1, kKept)},
      {"a note never pushes out a fault", Then(Many(kFault, "f", kKept), {{kNote, "late"}}),
       NewestFirst(kFault, "f", 0, kKept)},
      {"a fault pushes out a note before any fault",
       Then(Then(Many(kFault, "f", kKept - 1), {{kNote, "n"}}),
            {{kFault, "f" + std::to_string(kKept - 1)}}),
       NewestFirst(kFault, "f", 0, kKept)},
      {"a fault among faults only pushes out the oldest fault", Many(kFault, "f", kKept + 1),
       NewestFirst(kFault, "f", 1, kKept)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::VirtualClock clock;
    DrawnList front_end;
    app::HostVoice voice(front_end, clock, nullptr);
    for (const Step& step : c.steps) {
      switch (step.what) {
        case kFault:
          voice.Tell(says::kSettingsRefused, {step.name, "", "x"});
          break;
        case kNote:
          voice.Tell(says::kSettingsRead, {step.name, "y"});
          break;
        case kSaveFailed:
          voice.Tell(says::kSaveFailed, {step.name});
          break;
        case kSavedAgain:
          voice.Tell(says::kSavedAgain, {step.name});
          break;
        case kWait: {
          // As the event loop does: it wakes at each deadline on the way.
          const platform::Nanos until = clock.Now() + step.millis * kNanosPerMilli;
          while (voice.NextDeadline() <= until) {
            clock.SleepUntil(voice.NextDeadline());
            voice.Fade();
          }
          clock.SleepUntil(until);
          voice.Fade();
          break;
        }
        case kDismiss: {
          uint64_t id = 0;
          for (const machine::OverlayItem& item : front_end.drawn) {
            if (item.text == Text(kFault, step.name) || item.text == Text(kNote, step.name)) {
              id = item.id;
            }
          }
          ASSERT_NE(id, 0u) << step.name << " is not drawn";
          voice.Dismiss(id);
          break;
        }
        case kWithdraw:
          voice.Withdraw(messages::Subject::kSaving);
          break;
      }
    }
    std::vector<std::string> expected;
    for (const auto& [what, name] : c.drawn) expected.push_back(Text(what, name));
    std::vector<std::string> drawn;
    for (const machine::OverlayItem& item : front_end.drawn) drawn.push_back(item.text);
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(voice.StandingTexts(), expected);
    for (const machine::OverlayItem& item : front_end.drawn) {
      const bool fault = item.text.find("読めませんでした") != std::string::npos ||
                         item.text.find("保存できません") != std::string::npos;
      EXPECT_EQ(item.look == machine::OverlayItem::Look::kFault, fault) << item.text;
    }
  }
}

// The event loop sleeps until the voice's deadline: the first note's, then nothing.
TEST(HostVoiceTest, TheDeadlineIsTheFirstNotesFade) {
  platform::VirtualClock clock;
  DrawnList front_end;
  app::HostVoice voice(front_end, clock, nullptr);
  EXPECT_EQ(voice.NextDeadline(), machine::kNoDeadline);
  voice.Tell(says::kSettingsRefused, {"f", "", "x"});
  EXPECT_EQ(voice.NextDeadline(), machine::kNoDeadline);
  clock.SleepUntil(1000 * kNanosPerMilli);
  voice.Tell(says::kSettingsRead, {"a", "y"});
  clock.SleepUntil(2000 * kNanosPerMilli);
  voice.Tell(says::kSettingsRead, {"b", "y"});
  EXPECT_EQ(voice.NextDeadline(), 7000 * kNanosPerMilli);
  clock.SleepUntil(7000 * kNanosPerMilli);
  voice.Fade();
  EXPECT_EQ(voice.NextDeadline(), 8000 * kNanosPerMilli);
  clock.SleepUntil(8000 * kNanosPerMilli);
  voice.Fade();
  EXPECT_EQ(voice.NextDeadline(), machine::kNoDeadline);
  EXPECT_EQ(front_end.drawn.size(), 1u);
  // What was shown stays in the history.
  EXPECT_EQ(voice.Shown().size(), 3u);
}

}  // namespace
}  // namespace apptest
