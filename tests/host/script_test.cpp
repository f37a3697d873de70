// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/headless/script.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>

#include "machine/key_names.h"

namespace host {
namespace {

using Kind = ScriptCommand::Kind;

TEST(ScriptTest, ReadsEveryCommandWithItsLine) {
  // The untidy spots are part of the check: a carriage return before the newline, spaces in front
  // of a command, a doubled space after one and trailing comments. Adding or removing a line here
  // shifts the indexes and line numbers expected below.
  const auto r = ParseScript(
      "# a demo\n"
      "\n"
      "wait 5000000\r\n"
      "  click Fsettei.Option3(1)   # the liquid sensor\n"
      "key Alt+Y\n"
      "type  12 # not a comment\n"
      "screenshot out/a b.png\n"
      "state s.json\n"
      "key shift+TAB\n"
      "drop runs/20261220-091502.csv  # onto the window\n");
  // These two stop the test on failure, because the checks after them index into the result.
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->size(), 8u);
  EXPECT_EQ((*r)[0].kind, Kind::kWait);
  EXPECT_EQ((*r)[0].millis, 5'000'000);
  EXPECT_EQ((*r)[0].line, 3);
  EXPECT_EQ((*r)[1].kind, Kind::kClick);
  // The control stays one unsplit string, index included; the spaces and the comment after it are
  // cut off.
  EXPECT_EQ((*r)[1].text, "Fsettei.Option3(1)");
  EXPECT_EQ((*r)[1].line, 4);
  EXPECT_EQ((*r)[2].key.key, machine::Key::kCharacter);
  // The capital in Alt+Y is folded to lower case and does not set shift.
  EXPECT_EQ((*r)[2].key.ch, 'y');
  EXPECT_TRUE((*r)[2].key.alt);
  EXPECT_EQ((*r)[3].kind, Kind::kType);
  // One space ends the command word and the rest of the line is the text, so of the two spaces
  // after type the second survives, and so does the # part.
  EXPECT_EQ((*r)[3].text, " 12 # not a comment") << "typed text is kept as it is";
  // A file name runs to the end of the line, so it may hold spaces.
  EXPECT_EQ((*r)[4].text, "out/a b.png");
  EXPECT_EQ((*r)[5].kind, Kind::kState);
  EXPECT_EQ((*r)[6].key.key, machine::Key::kTab);
  EXPECT_TRUE((*r)[6].key.shift);
  EXPECT_EQ((*r)[6].line, 9);
  EXPECT_EQ((*r)[7].kind, Kind::kDrop);
  // Unlike typed text, a file name loses a trailing comment and the spaces before it.
  EXPECT_EQ((*r)[7].text, "runs/20261220-091502.csv");
}

// Every comparison, numbers as the state file writes them, and the limit; the condition
// reads back as the text the errors show.
TEST(ScriptTest, UntilReadsItsConditionAndLimit) {
  // The rows also cover runs of spaces, a trailing comment, a trailing carriage return, a key with
  // dots in it and a limit of 0. The longest limit, kMaxScriptWaitMillis, is itself accepted; one
  // millisecond more is refused in ErrorsNameTheLine.
  const struct {
    const char* line;
    const char* key;
    Comparison comparison;
    double value;
    int64_t within;
    const char* condition;
  } cases[] = {
      {"until SampleCount >= 20 within 5000", "SampleCount", Comparison::kAtLeast, 20, 5000,
       "SampleCount >= 20"},
      {"until  PortReply  <=  -1.5  within  0  # on at once", "PortReply", Comparison::kAtMost,
       -1.5, 0, "PortReply <= -1.5"},
      {"until ErrorCode == 0 within 1", "ErrorCode", Comparison::kEqual, 0, 1, "ErrorCode == 0"},
      {"until ErrorCode != 68 within 10", "ErrorCode", Comparison::kNotEqual, 68, 10,
       "ErrorCode != 68"},
      {"until Pirun.Timer1.Interval > 2.5e2 within 1000000000000", "Pirun.Timer1.Interval",
       Comparison::kAbove, 250, kMaxScriptWaitMillis, "Pirun.Timer1.Interval > 250"},
      {"until ShareViewers < 3 within 7\r", "ShareViewers", Comparison::kBelow, 3, 7,
       "ShareViewers < 3"},
  };
  for (const auto& c : cases) {
    const auto r = ParseScript("wait 1\n" + std::string(c.line) + "\n");
    ASSERT_TRUE(r.ok()) << c.line << ": " << r.error();
    ASSERT_EQ(r->size(), 2u) << c.line;
    const ScriptCommand& until = (*r)[1];
    EXPECT_EQ(until.kind, Kind::kUntil) << c.line;
    EXPECT_EQ(until.line, 2) << c.line;
    EXPECT_EQ(until.text, c.key) << c.line;
    EXPECT_EQ(until.comparison, c.comparison) << c.line;
    // Exact equality is fine for these doubles: whole numbers and -1.5 have exact binary forms.
    EXPECT_EQ(until.value, c.value) << c.line;
    // The limit shares the millis field that a wait uses for its length.
    EXPECT_EQ(until.millis, c.within) << c.line;
    // The text comes back in a normal form, not as typed: single spaces, and 2.5e2 shown as 250.
    EXPECT_EQ(ConditionText(until), c.condition) << c.line;
  }
}

// Each comparison against a number below, at and above its value.
TEST(ScriptTest, ComparisonsHoldAsTheirSignsSay) {
  // The three flags are the expected answers for a number below, equal to and above 20.
  const struct {
    Comparison comparison;
    bool below, at, above;
  } cases[] = {
      {Comparison::kAtLeast, false, true, true}, {Comparison::kAtMost, true, true, false},
      {Comparison::kEqual, false, true, false},  {Comparison::kNotEqual, true, false, true},
      {Comparison::kAbove, false, false, true},  {Comparison::kBelow, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(ComparisonText(c.comparison)));
    // The number from the state goes on the left and the script's value on the right. With 19.5 a
    // comparison that rounded to whole numbers would see 20 and wrongly let "at least 20" hold.
    EXPECT_EQ(Compare(19.5, c.comparison, 20), c.below);
    EXPECT_EQ(Compare(20, c.comparison, 20), c.at);
    EXPECT_EQ(Compare(21, c.comparison, 20), c.above);
  }
}

TEST(ScriptTest, KeyNames) {
  // Named keys carry ch 0; a single letter or digit is kCharacter with ch set. Modifiers may be
  // combined, as in Ctrl+Shift+Left, and their case does not matter.
  const struct {
    const char* name;
    machine::Key key;
    char ch;
    bool shift, alt, ctrl;
  } cases[] = {
      {"Enter", machine::Key::kEnter, 0, false, false, false},
      {"esc", machine::Key::kEscape, 0, false, false, false},
      {"Escape", machine::Key::kEscape, 0, false, false, false},
      {"Backspace", machine::Key::kBackspace, 0, false, false, false},
      {"Space", machine::Key::kSpace, 0, false, false, false},
      {"Y", machine::Key::kCharacter, 'y', false, false, false},
      {"7", machine::Key::kCharacter, '7', false, false, false},
      {"Alt+n", machine::Key::kCharacter, 'n', false, true, false},
      {"Ctrl+Shift+Left", machine::Key::kLeft, 0, true, false, true},
      {"F11", machine::Key::kF11, 0, false, false, false},
      {"shift+f12", machine::Key::kF12, 0, true, false, false},
  };
  for (const auto& c : cases) {
    const auto ev = machine::ParseKeyName(c.name);
    ASSERT_TRUE(ev.has_value()) << c.name;
    EXPECT_EQ(ev->key, c.key) << c.name;
    EXPECT_EQ(ev->ch, c.ch) << c.name;
    EXPECT_EQ(ev->shift, c.shift) << c.name;
    EXPECT_EQ(ev->alt, c.alt) << c.name;
    EXPECT_EQ(ev->ctrl, c.ctrl) << c.name;
  }
  // Each named key reads back as its own key, in any case: no name hides another.
  for (const machine::NamedKey& named : machine::kKeyNames) {
    std::string upper(named.name);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto ev = machine::ParseKeyName(upper);
    ASSERT_TRUE(ev.has_value()) << named.name;
    EXPECT_EQ(ev->key, named.key) << named.name;
  }
  // Refused are a modifier with no key after it, the same modifier twice, an unknown modifier, two
  // letters together, F1 although F11 and F12 are read, and a character that takes more than one
  // byte.
  for (const char* bad : {"", "F1", "ab", "Alt+", "+", "Alt+Alt+y", "Meta+y", "あ"}) {
    EXPECT_FALSE(machine::ParseKeyName(bad).has_value()) << bad;
  }
}

TEST(ScriptTest, ErrorsNameTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"jump 3\n", "line 1: unknown command 'jump'"},
      {"wait 1\n\nWait 1\n", "line 3: unknown command 'Wait'"},
      {"wait\n", "line 1: wait needs a whole number of milliseconds, not ''"},
      {"wait -5\n", "line 1: wait needs a whole number of milliseconds, not '-5'"},
      {"wait 1.5\n", "line 1: wait needs a whole number of milliseconds, not '1.5'"},
      {"wait 99999999999999999999\n",
       "line 1: wait needs a whole number of milliseconds, not '99999999999999999999'"},
      {"click Start\n", "line 1: click needs FORM.CONTROL, not 'Start'"},
      {"click .Start\n", "line 1: click needs FORM.CONTROL, not '.Start'"},
      {"click a.b.c\n", "line 1: click needs FORM.CONTROL, not 'a.b.c'"},
      {"key F13\n", "line 1: unknown key 'F13'"},
      {"type\n", "line 1: type needs a text"},
      {"# ok\nscreenshot   # no file\n", "line 2: screenshot needs a file name"},
      {"drop\n", "line 1: drop needs a file name"},
      {"until\n", "line 1: until needs KEY OP VALUE within MS, not ''"},
      {"wait 1\nuntil SampleCount >= 20\n",
       "line 2: until needs KEY OP VALUE within MS, not 'SampleCount >= 20'"},
      {"until SampleCount >= 20 for 5000\n",
       "line 1: until needs KEY OP VALUE within MS, not 'SampleCount >= 20 for 5000'"},
      {"until SampleCount>=20 within 5000\n",
       "line 1: until needs KEY OP VALUE within MS, not 'SampleCount>=20 within 5000'"},
      {"until SampleCount >= 20 within 5000 ms\n",
       "line 1: until needs KEY OP VALUE within MS, not 'SampleCount >= 20 within 5000 ms'"},
      {"until SampleCount => 20 within 5000\n",
       "line 1: until compares with >=, <=, ==, !=, > or <, not '=>'"},
      {"until SampleCount = 20 within 5000\n",
       "line 1: until compares with >=, <=, ==, !=, > or <, not '='"},
      {"until SampleCount >= twenty within 5000\n",
       "line 1: until needs a number to compare with, not 'twenty'"},
      {"until SampleCount >= 20x within 5000\n",
       "line 1: until needs a number to compare with, not '20x'"},
      {"until SampleCount >= inf within 5000\n",
       "line 1: until needs a number to compare with, not 'inf'"},
      {"until SampleCount >= 20 within -1\n",
       "line 1: until needs a whole number of milliseconds after within, not '-1'"},
      {"until SampleCount >= 20 within 1000000000001\n",
       "line 1: until needs a whole number of milliseconds after within, not '1000000000001'"},
      {"\xff\xfe\n",
       "line 1: unknown command '?"
       "?'"},
  };
  for (const auto& c : cases) {
    const auto r = ParseScript(c.text);
    EXPECT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
    // The line is also kept as a number in the status, apart from the message text.
    EXPECT_GT(r.status().line, 0) << c.text;
  }
}

TEST(ScriptTest, AnyBytesGiveAResultNeverACrash) {
  // With a fixed seed mt19937 gives the same sequence on every run, so a failing round can be
  // repeated.
  std::mt19937 random(564);
  // The letters can spell words such as wait, click, key and type, so some lines may get past the
  // command word. The last three bytes are not valid UTF-8 by themselves.
  const std::string alphabet = "wait clk.ypescrnhot#0123456789\n\r\t +()\xff\x82\xa0";
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    // Lengths run from 0 to 79, so the empty script can occur too.
    const int n = static_cast<int>(random() % 80);
    for (int i = 0; i < n; ++i) text += alphabet[random() % alphabet.size()];
    const auto r = ParseScript(text);
    // Success needs no further check, since returning at all is the point; a failure must still
    // name a line.
    if (!r.ok()) {
      EXPECT_GT(r.status().line, 0);
      EXPECT_EQ(r.error().rfind("line " + std::to_string(r.status().line) + ": ", 0), 0u)
          << r.error();
    }
  }
}

}  // namespace
}  // namespace host
