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
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->size(), 8u);
  EXPECT_EQ((*r)[0].kind, Kind::kWait);
  EXPECT_EQ((*r)[0].millis, 5'000'000);
  EXPECT_EQ((*r)[0].line, 3);
  EXPECT_EQ((*r)[1].kind, Kind::kClick);
  EXPECT_EQ((*r)[1].text, "Fsettei.Option3(1)");
  EXPECT_EQ((*r)[1].line, 4);
  EXPECT_EQ((*r)[2].key.key, machine::Key::kCharacter);
  EXPECT_EQ((*r)[2].key.ch, 'y');
  EXPECT_TRUE((*r)[2].key.alt);
  EXPECT_EQ((*r)[3].kind, Kind::kType);
  EXPECT_EQ((*r)[3].text, " 12 # not a comment") << "typed text is kept as it is";
  EXPECT_EQ((*r)[4].text, "out/a b.png");
  EXPECT_EQ((*r)[5].kind, Kind::kState);
  EXPECT_EQ((*r)[6].key.key, machine::Key::kTab);
  EXPECT_TRUE((*r)[6].key.shift);
  EXPECT_EQ((*r)[6].line, 9);
  EXPECT_EQ((*r)[7].kind, Kind::kDrop);
  EXPECT_EQ((*r)[7].text, "runs/20261220-091502.csv");
}

TEST(ScriptTest, KeyNames) {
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
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto ev = machine::ParseKeyName(upper);
    ASSERT_TRUE(ev.has_value()) << named.name;
    EXPECT_EQ(ev->key, named.key) << named.name;
  }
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
      {"\xff\xfe\n",
       "line 1: unknown command '?"
       "?'"},
  };
  for (const auto& c : cases) {
    const auto r = ParseScript(c.text);
    EXPECT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
    EXPECT_GT(r.status().line, 0) << c.text;
  }
}

TEST(ScriptTest, AnyBytesGiveAResultNeverACrash) {
  std::mt19937 random(564);
  const std::string alphabet = "wait clk.ypescrnhot#0123456789\n\r\t +()\xff\x82\xa0";
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int n = static_cast<int>(random() % 80);
    for (int i = 0; i < n; ++i) text += alphabet[random() % alphabet.size()];
    const auto r = ParseScript(text);
    if (!r.ok()) {
      EXPECT_GT(r.status().line, 0);
      EXPECT_EQ(r.error().rfind("line " + std::to_string(r.status().line) + ": ", 0), 0u)
          << r.error();
    }
  }
}

}  // namespace
}  // namespace host
