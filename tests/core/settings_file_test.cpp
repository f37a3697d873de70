// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/settings_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/sjis.h"
#include "messages/diagnostics.h"
#include "tests/support/recording.h"
#include "tests/support/temp_folder.h"

namespace {

using core::State;
using namespace std::string_literals;

const std::filesystem::path kData = ONDOKEI_TEST_DATA;
const std::string kDefaultsLine = machine::Utf8ToSjis("基本数値設定中");
const std::string kReadingLine = machine::Utf8ToSjis("Ondo.txt 読み込み中");
const std::string kDoneLine = machine::Utf8ToSjis("設定終了");

// The thirteen colour settings, gauge first, in the order of the settings file's keys.
std::vector<int> Colours(const State& s) {
  return {s.OndokeiBack, s.OndokeiMemori, s.OndokeiWaku, s.OndokeiGlass, s.OndokeiGlassWaku,
          s.OndokeiEki,  s.OndokeiMozi,   s.GrphBack,    s.GrphMemori,   s.GrphWaku,
          s.GrphLine,    s.GrphTateMozi,  s.GrphYokoMozi};
}

TEST(ParseNumberTest, TakesTheNumberAtTheStart) {
  const struct {
    std::string text;
    int16_t expected;
  } cases[] = {
      {"12", 12},
      {"-5", -5},
      {"12-3", 12},
      {"--5", 0},
      {"-", 0},
      {"", 0},
      {" 5", 0},
      {"5 ", 5},
      {"+5", 0},
      {"007", 7},
      {"1.9", 1},
      {"-0", 0},
      {"32767", 32767},
      {"32768", 32767},
      {"-32768", -32768},
      {"-32769", -32768},
      {"99999999999999999999", 32767},
      {"-99999999999999999999", -32768},
      {"12\x82\x4f", 12},  // a full-width digit is not a digit
      {"12\n3", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(core::ParseNumber(c.text), c.expected) << c.text;
}

TEST(NormaliseLineTest, BlanksAndCaseByCharacter) {
  const struct {
    std::string line;
    std::string expected;
  } cases[] = {
      {"  abc", "ABC"},
      {"\x81\x40 \x81\x40x", "X"},  // ASCII and full-width blanks mixed
      {"\tab", "\tAB"},             // a tab is not a blank
      {"ab  ", "AB  "},             // blanks at the end stay
      {"a\x81\x40 b", "A\x81\x40 B"},
      {"\x82\x81\x82\x9a\x82\x80\x82\x9b", "\x82\x60\x82\x79\x82\x80\x82\x9b"},  // full-width a, z
      {"\x82\x60", "\x82\x60"},                                                  // already upper
      {"\x83\x61z", "\x83\x61Z"},                // 0x61 as a trail byte is not the letter a
      {"\x83\x82\x81\x40", "\x83\x82\x81\x40"},  // 0x82 as a trail byte starts no letter
      {"\x81z", "\x81z"},                        // z as a trail byte is no letter
      {"\xb1q", "\xb1Q"},                        // a half-width kana is one byte
      {"q\x82", "Q\x82"},                        // a lead byte cut off at the end
      {"\x81\x40", ""},
      {"\x81", "\x81"},
  };
  for (const auto& c : cases) EXPECT_EQ(core::NormaliseLine(c.line), c.expected) << c.line;
}

struct Applied {
  State state;
  support::RecordingPrinter printer;
};

// The defaults, then `content` applied.
Applied Apply(const std::string& content, State state = {}) {
  Applied applied{std::move(state), {}};
  core::SetDefaultSettings(applied.state);
  core::ErrorTrap trap(applied.state);
  core::ApplySettingsText(applied.state, applied.printer, content, trap);
  return applied;
}

TEST(SettingLinesTest, ValuesAndLineRules) {
  const struct {
    std::string content;
    int16_t State::*field;
    int16_t expected;
  } cases[] = {
      {"  ondokeiback=5", &State::OndokeiBack, 5},
      {"\x81\x40OndokeiBack=3", &State::OndokeiBack, 3},
      {"\tOndokeiBack=3", &State::OndokeiBack, 6},  // a tab is not a blank: ignored
      {"OndokeiBack =5", &State::OndokeiBack, 6},   // blank before the equals sign
      {"OndokeiBack= 5", &State::OndokeiBack, 0},   // blank after it: no number
      {"OndokeiBack=", &State::OndokeiBack, 0},     // empty value: 0, not the default
      {"OndokeiBack=21", &State::OndokeiBack, 5},
      {"OndokeiBack=16", &State::OndokeiBack, 0},
      {"OndokeiBack=-3", &State::OndokeiBack, -3},
      {"OndokeiBack=-17", &State::OndokeiBack, -1},
      {"OndokeiBack=99999", &State::OndokeiBack, 32767 % 16},
      {"' OndokeiBack=1", &State::OndokeiBack, 6},
      {"   'OndokeiBack=1", &State::OndokeiBack, 6},
      {"\x81\x40'OndokeiBack=1", &State::OndokeiBack, 6},  // a comment after a full-width blank
      {"\x82\x90\x82\x8f\x82\x92\x82\x94=3", &State::PortNumber, 3},  // full-width letters: read
      {"\tU5\r\nPort=3", &State::PortNumber, 3},  // a tab before U: no rule line, no text taken
      {"OndokeiGlassWaku=9", &State::OndokeiGlass, 15},  // the longer key is its own
      {"OndokeiGlassWaku=9", &State::OndokeiGlassWaku, 9},
      {"Port=7", &State::PortNumber, 7},
      {"Port=2\r\nPort=3", &State::PortNumber, 3},
      {"Po\0rt=2"s, &State::PortNumber, 2},                 // NUL dropped
      {"Port=2\nOndokeiBack=3\n", &State::PortNumber, 2},   // LF alone ends no line ...
      {"Port=2\nOndokeiBack=3\n", &State::OndokeiBack, 6},  // ... so this is not read
      {"Port=2\rOndokeiBack=3", &State::OndokeiBack, 3},    // CR alone ends a line
      {"Port=2\r\n\nPort=3", &State::PortNumber, 2},        // a second LF starts the next line
      {"Port=2\r\n\x1aPort=3", &State::PortNumber, 2},      // Ctrl-Z ends the content
      {"Port=9" + std::string(100000, ' ') + "\r\nGrphBack=2", &State::GrphBack, 2},
      {"Port=9" + std::string(100000, ' '), &State::PortNumber, 9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Apply(c.content).state.*c.field, c.expected) << c.content.substr(0, 40);
  }
}

TEST(SettingLinesTest, SensorKindScaleAndItsOrder) {
  const struct {
    std::string content;
    float sensor_kind, auto_scale, scale_max, scale_min;
  } cases[] = {
      {"", -1, -1, 100, -10},
      {"Kion=1\r\nZidou=0", 1, 0, 100, -10},
      {"kion=-1\r\nzidou=5", -1, 5, 100, -10},
      {"Max=150\r\nMin=-40", -1, -1, 120, -30},  // the bounds
      {"Max=40\r\nMin=130", -1, -1, 120, 40},    // Min bound 120, then exchanged
      {"Max=-50\r\nMin=0", -1, -1, 0, -30},      // Max bound -30, then exchanged
      {"Max= 50", -1, -1, 0, -10},               // blank after the equals sign: 0
      {"Max=40\nMin=0", -1, -1, 40, -10},        // one line: Min= is part of the value
      {"Max=5\r\nMin=20", -1, -1, 20, 5},        // exchanged, 15 apart
      {"Max=25\r\nMin=25", -1, -1, 35, 25},      // raised to Min + 10
      {"Max=1\r\nMin=0", -1, -1, 1, 0},          // a narrow scale in order stands
      {"Max=22\r\nMin=21", -1, -1, 22, 21},
      {"Min=-30\r\nMax=-29", -1, -1, -29, -30},
      {"Max=0\r\nMin=5", -1, -1, 10, 0},         // exchanged, then raised
      {"Max=120\r\nMin=120", -1, -1, 130, 120},  // raised beyond the bound, as the dialog does
      {"Max=99999\r\nMin=-99999", -1, -1, 120, -30},
  };
  for (const auto& c : cases) {
    const State s = Apply(c.content).state;
    EXPECT_EQ(s.SensorKind, c.sensor_kind) << c.content;
    EXPECT_EQ(s.AutoScale, c.auto_scale) << c.content;
    EXPECT_EQ(s.ScaleMax, c.scale_max) << c.content;
    EXPECT_EQ(s.ScaleMin, c.scale_min) << c.content;
  }
}

TEST(SettingLinesTest, EveryKeyReachesItsOwnSetting) {
  const State s = Apply(
                      "GrphYokoMozi=13\r\nGrphTateMozi=12\r\nGrphLine=11\r\nGrphWaku=10\r\n"
                      "GrphMemori=9\r\nGrphBack=8\r\nOndokeiMozi=7\r\nOndokeiEki=6\r\n"
                      "OndokeiGlassWaku=5\r\nOndokeiGlass=4\r\nOndokeiWaku=3\r\n"
                      "OndokeiMemori=2\r\nOndokeiBack=1\r\nKion=14\r\nZidou=15\r\nMax=50\r\n"
                      "Min=16\r\nPort=17\r\n")
                      .state;
  EXPECT_EQ(Colours(s), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(s.SensorKind, 14);
  EXPECT_EQ(s.AutoScale, 15);
  EXPECT_EQ(s.ScaleMax, 50);
  EXPECT_EQ(s.ScaleMin, 16);
  EXPECT_EQ(s.PortNumber, 17);
  EXPECT_EQ(s.ErrorCode, 0);
}

using Fields = std::array<int16_t, 4>;
const Fields kOld = {7, 7, 7, 7};

// Slot 1 holds kOld and the text "old" before `content` is applied.
Applied ApplyOverOldSlot(const std::string& content) {
  State state;
  state.RuleTable[1] = kOld;
  state.RuleText[1] = "old";
  return Apply(content, std::move(state));
}

TEST(RuleLinesTest, FieldsTextAndPrintedThreshold) {
  const struct {
    std::string content;
    Fields fields;
    std::string text;
    std::vector<std::string> printed;  // between nothing and nothing: ApplySettingsText alone
  } cases[] = {
      {"U25T10C12\r\nmsg", {-1, 2500, 10, 12}, "msg", {"2500"}},
      {"u25t10c12\r\nmsg", {-1, 2500, 10, 12}, "msg", {"2500"}},
      {"  D5T8C9\r\nmsg", {0, 500, 8, 9}, "msg", {"500"}},
      {"U25.5T10C12\r\nm", {-1, 2500, 7, 7}, "m", {"2500"}},  // the point ends it all
      {"U25C12T10\r\nm", {-1, 2500, 7, 12}, "m", {"2500"}},   // T must come before C
      {"U 25T10\r\nm", {-1, 0, 7, 7}, "m", {"0"}},
      {"D-5T3\r\nm", {0, -500, 3, 7}, "m", {"-500"}},
      {"U5-3T2\r\nm", {-1, 500, 2, 7}, "m", {"500"}},      // the minus ends the number, not the run
      {"U25T-3C5\r\nm", {-1, 2500, 0, 7}, "m", {"2500"}},  // no minus after T
      {"U-5-T2\r\nm", {-1, -500, 2, 7}, "m", {"-500"}},    // a trailing minus is taken, then T
      {"U--5T2\r\nm", {-1, 0, 2, 7}, "m", {"0"}},
      {"U5TC3\r\nm", {-1, 500, 0, 3}, "m", {"500"}},  // T without digits sets 0
      {"UT5C\r\nm", {-1, 0, 5, 0}, "m", {"0"}},
      {"U400\r\nm", {-1, 32767, 7, 7}, "m", {"32767"}},  // hundredths saturate
      {"D-400T99999\r\nm", {0, -32768, 32767, 7}, "m", {"-32768"}},
      {"Cool down\r\nm", kOld, "m", {}},  // no key: a rule line that sets no fields
      {"T5\r\nm", kOld, "m", {}},
      {"U1\r\n  'Port=3 ab\x83\x61\n\r\n", {-1, 100, 7, 7}, "  'Port=3 ab\x83\x61\n", {"100"}},
      {"U1\r\n\r\n", {-1, 100, 7, 7}, "", {"100"}},
      {"U1\r\nm\0x"s, {-1, 100, 7, 7}, "mx", {"100"}},
  };
  for (const auto& c : cases) {
    const Applied a = ApplyOverOldSlot(c.content);
    EXPECT_EQ(a.state.RuleCount, 1) << c.content;
    EXPECT_EQ(a.state.RuleTable[1], c.fields) << c.content;
    EXPECT_EQ(a.state.RuleText[1], c.text) << c.content;
    EXPECT_EQ(a.printer.lines, c.printed) << c.content;
    EXPECT_EQ(a.state.ErrorCode, 0) << c.content;
    EXPECT_EQ(a.state.PortNumber, 1) << c.content;  // the text line is never a setting
  }
}

TEST(RuleLinesTest, RuleAsTheLastLineKeepsTheOldTextAndRecordsTheFailure) {
  for (const std::string content : {"U1", "Port=3\r\nU1\r\n", "U1\r\n\x1amsg"}) {
    const Applied a = ApplyOverOldSlot(content);
    EXPECT_EQ(a.state.RuleCount, 1) << content;
    EXPECT_EQ(a.state.RuleTable[1], (Fields{-1, 100, 7, 7})) << content;
    EXPECT_EQ(a.state.RuleText[1], "old") << content;
    EXPECT_EQ(a.state.ErrorCode, platform::kInputPastEnd) << content;
  }
}

TEST(RuleLinesTest, ThirtyOneRulesOverwriteSlotThirty) {
  std::string content;
  for (int i = 1; i <= 30; ++i) {
    content += "U" + std::to_string(i) + "T" + std::to_string(i) + "C" + std::to_string(i % 16) +
               "\r\ntext " + std::to_string(i) + "\r\n";
  }
  content += "D99\r\nlast\r\n";
  const State s = Apply(content).state;
  EXPECT_EQ(s.RuleCount, 30);
  EXPECT_EQ(s.RuleTable[29], (Fields{-1, 2900, 29, 13}));
  EXPECT_EQ(s.RuleText[29], "text 29");
  EXPECT_EQ(s.RuleTable[30], (Fields{0, 9900, 30, 14}));  // time and colour of rule 30
  EXPECT_EQ(s.RuleText[30], "last");
  EXPECT_EQ(s.RuleTable[0], (Fields{0, 0, 0, 0}));
}

struct Read {
  State state;
  support::RecordingPrinter printer;
  support::RecordingDiagnostics diagnostics;
};

Read ReadFrom(const std::filesystem::path& dir) {
  Read read;
  read.state.ErrorCode = 99;
  core::ReadSettings(read.state, read.printer, read.diagnostics, {dir});
  return read;
}

TEST(ReadSettingsTest, ExampleFile) {
  const Read r = ReadFrom(kData / "settings_example");
  const State& s = r.state;
  EXPECT_EQ(r.printer.lines,
            (std::vector<std::string>{kDefaultsLine, kReadingLine, "2500", "500", kDoneLine}));
  EXPECT_EQ(Colours(s), (std::vector<int>{1, 7, 15, 15, 0, 4, 15, 7, 1, 15, 4, 0, 0}));
  EXPECT_EQ(s.SensorKind, 0);
  EXPECT_EQ(s.AutoScale, 0);
  EXPECT_EQ(s.ScaleMax, 40);
  EXPECT_EQ(s.ScaleMin, -10);
  EXPECT_EQ(s.PortNumber, 2);
  EXPECT_EQ(s.RuleCount, 2);
  EXPECT_EQ(s.RuleTable[1], (Fields{-1, 2500, 10, 12}));
  EXPECT_EQ(s.RuleText[1], machine::Utf8ToSjis("あつくなってきたよ。"));
  EXPECT_EQ(s.RuleTable[2], (Fields{0, 500, 8, 9}));
  EXPECT_EQ(s.RuleText[2], machine::Utf8ToSjis("さむくなってきたよ。"));
  EXPECT_EQ(s.ErrorCode, 0);
}

// The example the package installs changes nothing but the messages. Neither example has
// a line read otherwise than its writer meant.
TEST(ReadSettingsTest, ExamplesOfTheDocumentation) {
  const std::filesystem::path examples = kData.parent_path().parent_path() / "docs" / "examples";
  const Read safe = ReadFrom(examples);
  State defaults;
  core::SetDefaultSettings(defaults);
  EXPECT_EQ(Colours(safe.state), Colours(defaults));
  EXPECT_EQ(safe.state.SensorKind, defaults.SensorKind);
  EXPECT_EQ(safe.state.AutoScale, defaults.AutoScale);
  EXPECT_EQ(safe.state.ScaleMax, defaults.ScaleMax);
  EXPECT_EQ(safe.state.ScaleMin, defaults.ScaleMin);
  EXPECT_EQ(safe.state.PortNumber, 1);
  EXPECT_EQ(safe.state.RuleCount, 2);
  EXPECT_EQ(safe.diagnostics.lines.size(), 1u) << safe.diagnostics.lines.back();

  // The one with every key reads as DataFilesTest.ExampleSettingsApplyEveryKey says.
  EXPECT_EQ(ReadFrom(examples / "every-key").diagnostics.lines.size(), 1u);
}

TEST(ReadSettingsTest, NoFileGivesTheDefaults) {
  for (const char* folder : {"no_such_folder", "settings_directory"}) {
    const Read r = ReadFrom(kData / folder);
    const State& s = r.state;
    EXPECT_EQ(r.printer.lines, (std::vector<std::string>{kDefaultsLine, kDoneLine})) << folder;
    EXPECT_EQ(Colours(s), (std::vector<int>{6, 7, 15, 15, 0, 12, 15, 7, 1, 15, 12, 0, 0}));
    EXPECT_EQ(s.SensorKind, -1);
    EXPECT_EQ(s.AutoScale, -1);
    EXPECT_EQ(s.ScaleMax, 100);
    EXPECT_EQ(s.ScaleMin, -10);
    EXPECT_EQ(s.PortNumber, 1);
    EXPECT_EQ(s.RuleCount, 0);
    EXPECT_NE(s.ErrorCode, 0) << folder;
  }
  EXPECT_TRUE(ReadFrom(kData / "no_such_folder").diagnostics.lines.empty())
      << "a missing file is no news";
}

TEST(ReadSettingsTest, FileFoundWhateverTheCaseOfItsName) {
  EXPECT_EQ(ReadFrom(kData / "settings_exact_case_wins").state.PortNumber, 2);
  EXPECT_EQ(ReadFrom(kData / "settings_other_case").state.PortNumber, 3);  // first in byte order

  const Read empty = ReadFrom(kData / "settings_empty");
  EXPECT_EQ(empty.printer.lines,
            (std::vector<std::string>{kDefaultsLine, kReadingLine, kDoneLine}));
  EXPECT_EQ(empty.state.ErrorCode, 0);
  EXPECT_EQ(empty.state.PortNumber, 1);
  EXPECT_EQ(empty.diagnostics.lines,
            std::vector<std::string>{"settings from " +
                                     (kData / "settings_empty" / "ONDO.TXT").string()});
}

}  // namespace

namespace {

// The notes of applying `content` (UTF-8 in the test, Shift-JIS as read), as
// "LINE KIND[ VALUE]" for short.
std::vector<std::string> NotesOf(const std::string& content) {
  State state;
  core::SetDefaultSettings(state);
  core::ErrorTrap trap(state);
  support::RecordingPrinter printer;
  std::vector<std::string> said;
  using Kind = core::SettingsNote::Kind;
  for (const core::SettingsNote& note :
       core::ApplySettingsText(state, printer, machine::Utf8ToSjis(content), trap)) {
    static constexpr const char* kNames[] = {
        "unknown",     "spaced",       "not-a-number", "no-message",    "message-is-setting",
        "stray",       "full-width",   "scale-bound",  "scale-ordered", "colour",
        "port",        "kind-or-mode", "rule-degrees", "rule-time",     "rule-colour",
        "rule-over-30"};
    static_assert(std::size(kNames) == static_cast<std::size_t>(Kind::kRuleOverLimit) + 1);
    std::string line = std::to_string(note.line) + " " + kNames[static_cast<int>(note.kind)];
    if (note.applied || note.kind >= Kind::kScaleBound) line += " " + std::to_string(note.value);
    if (note.kind == Kind::kUnknownKey && note.read_as_rule) line += " rule";
    if (note.kind == Kind::kScaleOrdered) {
      line += " min " + std::to_string(note.other_value) + " other line " +
              std::to_string(note.other_line);
    }
    said.push_back(line);
  }
  return said;
}

}  // namespace

// Each line that is not read as its writer plainly meant is noted with its line number;
// what the reader does with it stays as it was (the values in the notes are those set).
TEST(SettingsNotesTest, LinesNotReadAsMeant) {
  const struct {
    std::string content;
    std::vector<std::string> notes;
  } cases[] = {
      {"Max=60\r\nMin=10\r\n' a comment\r\n\r\nU30T10C12\r\nあつい\r\n", {}},
      {"Port=2\r\nMaxx=60\r\n", {"2 unknown"}},
      {"Max = 60\r\nMin= 10\r\n", {"1 spaced", "2 spaced 0"}},
      {"Zidou=yes\r\nMax=60.5\r\nMin=-5\r\n", {"1 not-a-number 0", "2 not-a-number 60"}},
      {"U30T10C12\r\n", {"1 no-message"}},
      {"U30T10C12\r\nMax=60\r\n", {"1 message-is-setting"}},
      {"あたたかくなったよ\r\nPort=2\r\n", {"1 stray"}},
      {"Temp=30\r\nあつい\r\nPort=2\r\n", {"1 unknown rule"}},
      {"Ｍａｘ＝６０\r\nMin=１０\r\nＫｉｏｎ＝－１\r\n",
       {"1 full-width 60", "2 full-width 10", "3 full-width -1"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NotesOf(c.content), c.notes) << c.content;
  }
}

// Every value the program takes as another than the one written is noted on its line, with
// what it is taken as; values at the ends of their ranges are not. What is stored is as it
// always was (SettingLinesTest, RuleLinesTest).
TEST(SettingsNotesTest, EveryValueTakenAsAnotherIsNoted) {
  const struct {
    std::string content;
    std::vector<std::string> notes;
  } cases[] = {
      {"Max=120\r\nMin=-30\r\nOndokeiBack=0\r\nGrphLine=15\r\nPort=1\r\nPort=4\r\n"
       "Kion=-1\r\nKion=0\r\nZidou=-1\r\nZidou=0\r\nU327T32767C15\r\nm\r\nD-327C0\r\nm\r\n",
       {}},
      {"Max=200\r\n", {"1 scale-bound 120"}},
      {"Max=-50\r\nMin=-40\r\n",
       {"1 scale-bound -30", "2 scale-bound -30", "1 scale-ordered -20 min -30 other line 2"}},
      {"Min=130\r\nMax=99999\r\n",
       {"1 scale-bound 120", "2 scale-bound 120", "1 scale-ordered 130 min 120 other line 2"}},
      {"Max=200.5\r\n", {"1 not-a-number 200", "1 scale-bound 120"}},
      // Max not above Min: exchanged, then widened to 10 degrees; the lines in file order.
      {"Min=10\r\nMax=5\r\n", {"1 scale-ordered 15 min 5 other line 2"}},
      {"Max=30\r\nMin=30\r\n", {"1 scale-ordered 40 min 30 other line 2"}},
      {"Max=-20\r\n", {"1 scale-ordered -10 min -20 other line 0"}},  // Min's default
      {"Max=30\r\nMin=50\r\nMin=20\r\n", {}},  // the last Min puts it in order
      {"Max=5\r\nMax=30\r\nMin=40\r\nMin=35\r\n", {"2 scale-ordered 40 min 30 other line 4"}},
      {"OndokeiBack=21\r\nGrphWaku=16\r\nGrphLine=-3\r\nGrphBack=40000\r\n",
       {"1 colour 5", "2 colour 0", "3 colour 13", "4 colour 15"}},
      {"Port=7\r\nPort=0\r\nPort=-2\r\n", {"1 port 4", "2 port 1", "3 port 1"}},
      {"Port= 2\r\n", {"1 spaced 0", "1 port 1"}},
      {"Kion=5\r\nZidou=1\r\nKion=-2\r\n",
       {"1 kind-or-mode 5", "2 kind-or-mode 1", "3 kind-or-mode -2"}},
      // A value that is not a number is noted once, with what it means.
      {"Zidou=yes\r\nKion=2.5\r\n", {"1 not-a-number 0", "2 not-a-number 2"}},
      {"Ｐｏｒｔ＝９\r\n", {"1 full-width 9", "1 port 4"}},
      {"U400\r\nm\r\nD-328\r\nm\r\n", {"1 rule-degrees 32767", "3 rule-degrees -32768"}},
      {"U30T99999\r\nm\r\n", {"1 rule-time 32767"}},
      {"U30T70\r\nm\r\n", {}},  // a long display time is honoured in full
      {"U30T10C20\r\nm\r\nD5C16\r\nm\r\nU1C99999\r\nm\r\n",
       {"1 rule-colour 4", "3 rule-colour 0", "5 rule-colour 15"}},
      {"U400T40000C17\r\n",
       {"1 no-message", "1 rule-degrees 32767", "1 rule-time 32767", "1 rule-colour 1"}},
      {"T5C99\r\nm\r\n", {}},  // a T or C line sets no numbers
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NotesOf(c.content), c.notes) << c.content;
  }
}

// The 31st rule line and every one after it is noted with its place among the rules; the
// program has put it into slot 30.
TEST(SettingsNotesTest, RulesPastTheThirtiethAreNoted) {
  std::string content = "' rules\r\n";
  for (int i = 1; i <= 32; ++i) content += "U" + std::to_string(i) + "\r\ntext\r\n";
  const std::vector<std::string> notes = NotesOf(content);
  EXPECT_EQ(notes, (std::vector<std::string>{"62 rule-over-30 31", "64 rule-over-30 32"}));
}

// An unknown key one edit away from known settings names them, in the order of the table;
// a key further away, or a line that is not a setting, names none.
TEST(SettingsNotesTest, AKeyOneEditAwayNamesTheSetting) {
  const struct {
    std::string line;
    std::vector<std::string_view> near;
    bool read_as_rule;
  } cases[] = {
      {"Maxx=60", {"Max"}, false},
      {"Mx=60", {"Max"}, false},
      {"Mxa=60", {"Max"}, false},
      {"  mAXX=60", {"Max"}, false},
      {"Mix=5", {"Max", "Min"}, false},
      {"Prot=2", {"Port"}, false},
      {"Kino=0", {"Kion"}, false},
      {"Zidu = 0", {"Zidou"}, false},
      {"GrphWak=3", {"GrphWaku"}, false},
      {"OndokeiGlas=1", {"OndokeiGlass"}, false},
      {"OndokeiGlassWak=1", {"OndokeiGlassWaku"}, false},
      {"Tort=2", {"Port"}, true},  // read as a rule, as it starts with T
      {"Temp=30", {}, true},
      {"Maxxx=60", {}, false},
      {"Minimum=0", {}, false},
  };
  for (const auto& c : cases) {
    State state;
    core::SetDefaultSettings(state);
    core::ErrorTrap trap(state);
    support::RecordingPrinter printer;
    const std::vector<core::SettingsNote> notes =
        core::ApplySettingsText(state, printer, c.line + "\r\nm\r\n", trap);
    ASSERT_FALSE(notes.empty()) << c.line;
    EXPECT_EQ(notes[0].kind, core::SettingsNote::Kind::kUnknownKey) << c.line;
    EXPECT_EQ(notes[0].near, c.near) << c.line;
    EXPECT_EQ(notes[0].read_as_rule, c.read_as_rule) << c.line;
  }
}

// A setting typed with the input method on is read as the ASCII setting; a rule line and a
// rule's message keep their full-width text; a file without full-width forms is unchanged.
TEST(SettingsNotesTest, FullWidthSettingsAreReadAsAscii) {
  const Applied a =
      Apply(machine::Utf8ToSjis("Ｍａｘ＝６０\r\nＭｉｎ＝－１０\r\nU30T10C12\r\nＭａｘ＝８０\r\nＵ"
                                "３０\r\nＰｏｒｔ＝２．５\r\n"));
  EXPECT_EQ(a.state.ScaleMax, 60);
  EXPECT_EQ(a.state.ScaleMin, -10);
  EXPECT_EQ(a.state.RuleText[1], machine::Utf8ToSjis("Ｍａｘ＝８０"));  // a message stays
  EXPECT_EQ(a.state.RuleCount, 1);  // a full-width Ｕ line is no rule, as before
  EXPECT_EQ(a.state.PortNumber, 2);
}

// Standard error names the file and the line, and what became of the line.
TEST(SettingsNotesTest, DescribedWithFileAndLine) {
  support::TempFolder folder;
  ASSERT_TRUE(folder.Write("ONDO.TXT", "Port=2\nZidou=yes\n"));
  State state;
  support::RecordingPrinter printer;
  support::RecordingDiagnostics diagnostics;
  core::ReadSettings(state, printer, diagnostics, {folder.path()});
  const std::string file = (folder.path() / "ONDO.TXT").string();
  EXPECT_EQ(diagnostics.lines,
            (std::vector<std::string>{"settings from " + file + " (LF line ends)",
                                      file + " line 2: \"Zidou=yes\": the value is not a whole "
                                             "number; it is read as 0, a fixed scale from "
                                             "Min to Max"}));

  support::RecordingDiagnostics told;
  core::TellSettingsNote(
      told, {.kind = core::SettingsNote::Kind::kUnknownKey, .line = 3, .text = "Maxx=60"},
      "./ONDO.TXT");
  core::TellSettingsNote(told,
                         {.kind = core::SettingsNote::Kind::kFullWidth,
                          .line = 1,
                          .text = machine::Utf8ToSjis("Ｍａｘ＝６０"),
                          .applied = true,
                          .value = 60},
                         "./ONDO.TXT");
  EXPECT_EQ(told.lines, (std::vector<std::string>{
                            "./ONDO.TXT line 3: \"Maxx=60\" is not a setting ondokei knows; the "
                            "line is not read",
                            "./ONDO.TXT line 1: \"Ｍａｘ＝６０\" has full-width letters or "
                            "digits; it is read as the setting, 60"}));
  EXPECT_EQ(told.shown[0],
            "ONDO.TXT の 3 行目「Maxx=60」は ondokei "
            "の設定にありません。この行は読みませんでした。キーの名前を確かめてください。");
}
