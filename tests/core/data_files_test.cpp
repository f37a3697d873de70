// SPDX-License-Identifier: GPL-2.0-or-later
// The data files as today's editors write them: in UTF-8 (with or without a byte-order
// mark) and with lines that end in LF alone read as their Shift-JIS CR LF form does, while
// Shift-JIS files with CR line ends read byte for byte as before. The files are looked up
// folder by folder, each on its own, and standard error says which was read from where.

#include "core/data_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/sensor_tables.h"
#include "core/settings_file.h"
#include "core/state.h"
#include "machine/sjis.h"
#include "tests/support/recording.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using core::State;
using support::TempFolder;

const fs::path kExample = fs::path(ONDOKEI_TEST_DATA).parent_path().parent_path() / "docs" /
                          "examples" / "every-key" / "ONDO.TXT";
const std::string kDefaultsLine = machine::Utf8ToSjis("基本数値設定中");
const std::string kReadingLine = machine::Utf8ToSjis("Ondo.txt 読み込み中");
const std::string kDoneLine = machine::Utf8ToSjis("設定終了");
const std::string kReadingAir = machine::Utf8ToSjis("気温データを読みこみます。");
const std::string kReadingLiquid = machine::Utf8ToSjis("液温データを読みこみます。");
const std::string kNotEnough = machine::Utf8ToSjis("データが足りません！");

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string WithoutCr(std::string text) {
  std::erase(text, '\r');
  return text;
}

struct Read {
  State state;
  support::RecordingPrinter printer;
  support::RecordingDiagnostics diagnostics;
};

Read ReadSettingsFrom(const core::DataFolders& folders) {
  Read r;
  core::ReadSettings(r.state, r.printer, r.diagnostics, folders);
  return r;
}

Read ReadTablesFrom(const core::DataFolders& folders) {
  Read r;
  core::LoadBuiltInTables(r.state);
  core::ReadSensorFiles(r.state, r.printer, r.diagnostics, folders);
  return r;
}

// Every value the settings file can set, the message texts in UTF-8.
std::string SettingsOf(const State& s) {
  std::ostringstream o;
  for (const int16_t colour :
       {s.OndokeiBack, s.OndokeiMemori, s.OndokeiWaku, s.OndokeiGlass, s.OndokeiGlassWaku,
        s.OndokeiEki, s.OndokeiMozi, s.GrphBack, s.GrphMemori, s.GrphWaku, s.GrphLine,
        s.GrphTateMozi, s.GrphYokoMozi}) {
    o << colour << ' ';
  }
  o << "kind " << s.SensorKind << " auto " << s.AutoScale << " scale " << s.ScaleMax << ' '
    << s.ScaleMin << " port " << s.PortNumber << " error " << s.ErrorCode << " rules "
    << s.RuleCount << '\n';
  for (int i = 0; i <= core::kRuleMax; ++i) {
    const auto& f = s.RuleTable[i];
    if (f == std::array<int16_t, 4>{} && s.RuleText[i].empty()) continue;
    o << i << ": " << f[0] << ' ' << f[1] << ' ' << f[2] << ' ' << f[3] << " \""
      << machine::SjisToUtf8(s.RuleText[i]) << "\"\n";
  }
  return o.str();
}

// The forms a file may be written in today, made from its Shift-JIS CR LF bytes, with the
// note that standard error adds for each.
struct Form {
  std::string name;
  std::string note;
  std::string (*make)(const std::string& sjis_crlf);
};
const Form kForms[] = {
    {"Shift-JIS, CR LF", "", [](const std::string& t) { return t; }},
    {"Shift-JIS, LF", " (LF line ends)", [](const std::string& t) { return WithoutCr(t); }},
    {"UTF-8, CR LF", " (UTF-8)", [](const std::string& t) { return machine::SjisToUtf8(t); }},
    {"UTF-8, LF", " (UTF-8, LF line ends)",
     [](const std::string& t) { return machine::SjisToUtf8(WithoutCr(t)); }},
    {"UTF-8 with BOM, CR LF", " (UTF-8)",
     [](const std::string& t) { return "\xEF\xBB\xBF" + machine::SjisToUtf8(t); }},
    {"UTF-8 with BOM, LF", " (UTF-8, LF line ends)",
     [](const std::string& t) { return "\xEF\xBB\xBF" + machine::SjisToUtf8(WithoutCr(t)); }},
};

TEST(DataFilesTest, ExampleSettingsApplyEveryKey) {
  const Read r = ReadSettingsFrom({kExample.parent_path()});
  const State& s = r.state;
  State defaults;
  core::SetDefaultSettings(defaults);
  // Each key is set, and to a value other than its default, so each line is seen to work.
  struct Key {
    const char* key;
    double value;
    double default_value;
  };
  const auto key = [](const char* name, double value, double default_value) {
    return Key{name, value, default_value};
  };
  const Key keys[] = {
      key("OndokeiBack", s.OndokeiBack, defaults.OndokeiBack),
      key("OndokeiMemori", s.OndokeiMemori, defaults.OndokeiMemori),
      key("OndokeiWaku", s.OndokeiWaku, defaults.OndokeiWaku),
      key("OndokeiGlass", s.OndokeiGlass, defaults.OndokeiGlass),
      key("OndokeiGlassWaku", s.OndokeiGlassWaku, defaults.OndokeiGlassWaku),
      key("OndokeiEki", s.OndokeiEki, defaults.OndokeiEki),
      key("OndokeiMozi", s.OndokeiMozi, defaults.OndokeiMozi),
      key("GrphBack", s.GrphBack, defaults.GrphBack),
      key("GrphMemori", s.GrphMemori, defaults.GrphMemori),
      key("GrphWaku", s.GrphWaku, defaults.GrphWaku),
      key("GrphLine", s.GrphLine, defaults.GrphLine),
      key("GrphTateMozi", s.GrphTateMozi, defaults.GrphTateMozi),
      key("GrphYokoMozi", s.GrphYokoMozi, defaults.GrphYokoMozi),
      key("Kion", s.SensorKind, defaults.SensorKind),
      key("Zidou", s.AutoScale, defaults.AutoScale),
      key("Max", s.ScaleMax, defaults.ScaleMax),
      key("Min", s.ScaleMin, defaults.ScaleMin),
      key("Port", s.PortNumber, defaults.PortNumber),
  };
  const std::string file = ReadBytes(kExample);
  for (const auto& k : keys) {
    const std::string line = "\r\n" + std::string(k.key) + "=";
    const std::size_t at = file.find(line);
    ASSERT_NE(at, std::string::npos) << k.key;
    EXPECT_EQ(k.value, core::ParseNumber(std::string_view(file).substr(at + line.size()))) << k.key;
    // The box's port stays COM1, so that copying the example breaks no connection.
    if (std::string_view(k.key) != "Port") {
      EXPECT_NE(k.value, k.default_value) << k.key;
    }
  }
  EXPECT_EQ(SettingsOf(s),
            "1 15 7 11 8 13 14 15 7 0 4 1 1 kind 0 auto 0 scale 40 0 port 1 error 0 rules 2\n"
            "1: -1 3000 10 12 \"あたたかくなったよ。\"\n"
            "2: 0 1000 8 9 \"つめたくなったよ。\"\n");
  EXPECT_EQ(r.printer.lines,
            (std::vector<std::string>{kDefaultsLine, kReadingLine, "3000", "1000", kDoneLine}));
  // Read as Shift-JIS with CR LF line ends, as it is written.
  EXPECT_EQ(r.diagnostics.lines, std::vector<std::string>{"settings from " + kExample.string()});
  EXPECT_EQ(file.find('\n'), file.find("\r\n") + 1);
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), std::count(file.begin(), file.end(), '\r'));
}

TEST(DataFilesTest, EveryFormOfTheSettingsReadsAlike) {
  const std::string reference = ReadBytes(kExample);
  const Read want = ReadSettingsFrom({kExample.parent_path()});
  ASSERT_EQ(want.state.RuleCount, 2);
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    TempFolder folder;
    ASSERT_TRUE(folder.Write("ONDO.TXT", form.make(reference)));
    const Read r = ReadSettingsFrom({folder.path()});
    EXPECT_EQ(SettingsOf(r.state), SettingsOf(want.state));
    EXPECT_EQ(r.printer.lines, want.printer.lines);
    EXPECT_EQ(r.diagnostics.lines,
              std::vector<std::string>{"settings from " + (folder.path() / "ONDO.TXT").string() +
                                       form.note});
  }
}

TEST(DataFilesTest, EveryFormOfASensorTableReadsAlike) {
  // A Japanese title, then 256 values sixteen a line, with fractions and blanks.
  std::string reference = machine::Utf8ToSjis("気温センサーの表（℃）") + "\r\n";
  for (int i = 0; i < core::kTableSize; ++i) {
    reference += std::to_string(i - 60) + (i % 3 == 0 ? ".5" : "") +
                 (i % 16 == 15 ? "\r\n"
                  : i % 5 == 0 ? ", "
                               : ",");
  }
  core::SensorTable want{};
  for (int i = 0; i < core::kTableSize; ++i) {
    const double whole = i - 60;
    const double half = i % 3 == 0 ? (whole < 0 ? -0.5 : 0.5) : 0;
    want[i] = static_cast<int16_t>(std::nearbyint(whole + half));  // halves to the even one
  }
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    TempFolder folder;
    ASSERT_TRUE(folder.Write("KION.CSV", form.make(reference)));
    ASSERT_TRUE(folder.Write("Ekion.csv", form.make(reference.substr(0, reference.size() / 2))));
    const Read r = ReadTablesFrom({folder.path()});
    EXPECT_EQ(r.state.AirTable, want);
    EXPECT_EQ(r.state.LiquidTable[50], want[50]);
    EXPECT_EQ(r.state.LiquidTable[200], core::BuiltInLiquidTable()[200]);
    EXPECT_EQ(r.printer.lines, (std::vector<std::string>{kReadingLiquid, kNotEnough, kReadingAir}));
    EXPECT_EQ(r.diagnostics.lines,
              (std::vector<std::string>{
                  "liquid sensor table from " + (folder.path() / "Ekion.csv").string() + form.note,
                  (folder.path() / "Ekion.csv").string() +
                      ": only 132 of the 256 values; the others keep the built-in table's values",
                  "air sensor table from " + (folder.path() / "KION.CSV").string() + form.note}));
  }
}

// A file with CR line ends reads as it always did: an LF not right after a CR stays in its
// line, in UTF-8 too. Only a file without any CR has its LFs end lines.
TEST(DataFilesTest, LineFeedsEndLinesOnlyInFilesWithoutCarriageReturns) {
  const struct {
    std::string name;
    std::string content;
    float scale_min;
    std::string rule_text;  // UTF-8
  } cases[] = {
      {"CR LF, a stray LF", "Max=40\nMin=5\r\nU1\r\nwarm\nhot\r\n", -10, "warm\nhot"},
      {"CR alone, a stray LF", "Max=40\nMin=5\rU1\rwarm\nhot\r", -10, "warm\nhot"},
      {"UTF-8, CR LF, a stray LF", "Max=40\nMin=5\r\nU1\r\nあ\nい\r\n", -10, "あ\nい"},
      {"LF alone", "Max=40\nMin=5\nU1\nwarm\nhot\n", 5, "warm"},
      {"UTF-8, LF alone", "Max=40\nMin=5\nU1\nあ\nい\n", 5, "あ"},
      {"LF alone, no line end at the end", "Max=40\nMin=5\nU1\nwarm", 5, "warm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    ASSERT_TRUE(folder.Write("ONDO.TXT", c.content));
    const Read r = ReadSettingsFrom({folder.path()});
    EXPECT_EQ(r.state.ScaleMax, 40);
    EXPECT_EQ(r.state.ScaleMin, c.scale_min);
    EXPECT_EQ(r.state.RuleCount, 1);
    EXPECT_EQ(machine::SjisToUtf8(r.state.RuleText[1]), c.rule_text);
  }

  // In a sensor table a bare LF is no separator where the file has CRs.
  const struct {
    std::string content;
    std::vector<int16_t> first;
  } tables[] = {
      {"t\r\n1,2\n3\r\n4\r\n", {1, 2, 4}},
      {"t\n1,2\n3\n4\n", {1, 2, 3, 4}},
      {"t\n1\n\n2\n", {1, 0, 2}},  // an empty line is a value 0, as it is with CR LF
  };
  for (const auto& t : tables) {
    TempFolder folder;
    ASSERT_TRUE(folder.Write("KION.CSV", t.content));
    const Read r = ReadTablesFrom({folder.path()});
    core::SensorTable want = core::BuiltInAirTable();
    std::copy(t.first.begin(), t.first.end(), want.begin());
    EXPECT_EQ(r.state.AirTable, want) << t.content;
  }
}

// UTF-16 (Notepad's "Unicode", either byte order) and Shift-JIS behind a UTF-8 byte-order
// mark read as their writer meant, and standard error says how each was read.
TEST(DataFilesTest, SettingsFilesInTheEncodingsOfEditors) {
  const auto utf16 = [](std::u16string_view text, bool little) {
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t u : text) {
      const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
      bytes += little ? std::string{lo, hi} : std::string{hi, lo};
    }
    return bytes;
  };
  const std::string atsui = machine::Utf8ToSjis("あつい😀");  // the emoji has no form: "?"
  const struct {
    std::string name;
    std::string content;
    std::string note;  // after "settings from PATH"
  } cases[] = {
      {"UTF-16 little-endian", utf16(u"Port=3\r\nU1\r\nあつい😀\r\n", true), " (UTF-16)"},
      {"UTF-16 big-endian, LF", utf16(u"Port=3\nU1\nあつい😀\n", false), " (UTF-16, LF line ends)"},
      {"Shift-JIS after a UTF-8 mark",
       "\xEF\xBB\xBFPort=3\r\nU1\r\n" + machine::Utf8ToSjis("あつい") + "?\r\n",
       " (Shift-JIS after a UTF-8 byte-order mark)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    ASSERT_TRUE(folder.Write("ONDO.TXT", c.content));
    const Read r = ReadSettingsFrom({folder.path()});
    EXPECT_EQ(r.state.PortNumber, 3);
    EXPECT_EQ(r.state.RuleText[1], atsui.substr(0, atsui.size() - 1) + "?");
    ASSERT_FALSE(r.diagnostics.lines.empty());
    EXPECT_EQ(r.diagnostics.lines[0],
              "settings from " + (folder.path() / "ONDO.TXT").string() + c.note);
  }
}

// Shift-JIS whose bytes happen to be UTF-8, but without a character of three bytes or more
// (here half-width kana that pair up as Latin letters), stays Shift-JIS.
TEST(DataFilesTest, ShiftJisThatLooksLikeUtf8WithoutWideCharactersStaysShiftJis) {
  const std::string kana = "\xC3\xA7\xC3\xA8";  // ﾃｧﾃｨ in Shift-JIS, "çè" in UTF-8
  for (const std::string& content : {"U1\r\n" + kana + "\r\n", "U1\n" + kana + "\n"}) {
    TempFolder folder;
    ASSERT_TRUE(folder.Write("ONDO.TXT", content));
    const Read r = ReadSettingsFrom({folder.path()});
    EXPECT_EQ(r.state.RuleText[1], kana);
    ASSERT_EQ(r.diagnostics.lines.size(), 1u);
    EXPECT_EQ(r.diagnostics.lines[0].find("UTF-8"), std::string::npos) << r.diagnostics.lines[0];
  }
}

// A character that Shift-JIS has no form for reads as "?", and standard error counts them
// and names the line of the first. A byte-order mark before bytes that are not UTF-8 gives
// a "?" for each such sequence.
TEST(DataFilesTest, CharactersWithoutAShiftJisFormReadAsQuestionMarks) {
  const struct {
    std::string name;
    std::string content;
    std::string rule_text;  // Shift-JIS
    std::string message;    // after the file's path
  } cases[] = {
      {"euro sign and emoji", "' メモ\nU1\n暑い€😀\nPort=3\n", machine::Utf8ToSjis("暑い??"),
       ": 2 characters with no Shift-JIS form read as \"?\", the first on line 3"},
      {"Hangul on a CR LF line", "Port=3\r\nU1\r\n温度 한\r\n", machine::Utf8ToSjis("温度 ?"),
       ": 1 character with no Shift-JIS form read as \"?\", the first on line 3"},
      {"UTF-8 with a stray byte after a byte-order mark",
       "\xEF\xBB\xBFPort=3\r\nU1\r\n温度\x82\r\n", machine::Utf8ToSjis("温度?"),
       ": 1 byte that is not UTF-8 read as \"?\", the first on line 3"},
      {"mostly UTF-8 without a mark", "Port=3\nU1\nあついです\xff\n",
       machine::Utf8ToSjis("あついです?"),
       ": 1 byte that is not UTF-8 read as \"?\", the first on line 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    ASSERT_TRUE(folder.Write("ONDO.TXT", c.content));
    const Read r = ReadSettingsFrom({folder.path()});
    EXPECT_EQ(r.state.PortNumber, 3);
    EXPECT_EQ(r.state.RuleText[1], c.rule_text);
    ASSERT_EQ(r.diagnostics.lines.size(), 2u);
    EXPECT_EQ(r.diagnostics.lines[1], (folder.path() / "ONDO.TXT").string() + c.message);
  }
}

// The first folder that holds a file gives it, for each file on its own, whatever the case
// of its name; a file that is there but cannot be read ends its search.
TEST(DataFilesTest, LookedUpFolderByFolderEachFileOnItsOwn) {
  TempFolder here;
  TempFolder config;
  const fs::path missing = here.path() / "no such folder";
  const std::string table = "t\r\n5,6,7\r\n";
  const std::string other_table = "t\r\n8,9\r\n";

  {
    SCOPED_TRACE("in both folders: the first wins");
    ASSERT_TRUE(here.Write("ONDO.TXT", "Port=2\r\n"));
    ASSERT_TRUE(config.Write("ondo.txt", "Port=3\r\nMax=40\r\n"));
    const Read r = ReadSettingsFrom({here.path(), config.path()});
    EXPECT_EQ(r.state.PortNumber, 2);
    EXPECT_EQ(r.state.ScaleMax, 100);
    EXPECT_EQ(r.diagnostics.lines,
              std::vector<std::string>{"settings from " + (here.path() / "ONDO.TXT").string()});
  }
  {
    SCOPED_TRACE("only in the second, in another case, the first folder missing");
    ASSERT_TRUE(fs::remove(here.path() / "ONDO.TXT"));
    const Read r = ReadSettingsFrom({missing, here.path(), config.path()});
    EXPECT_EQ(r.state.PortNumber, 3);
    EXPECT_EQ(r.state.ErrorCode, 0);
    EXPECT_EQ(r.diagnostics.lines,
              std::vector<std::string>{"settings from " + (config.path() / "ondo.txt").string()});
  }
  {
    SCOPED_TRACE("each table from its own folder");
    ASSERT_TRUE(here.Write("EKION.CSV", table));
    ASSERT_TRUE(config.Write("kion.csv", other_table));
    const Read r = ReadTablesFrom({here.path(), config.path()});
    EXPECT_EQ(r.state.LiquidTable[0], 5);
    EXPECT_EQ(r.state.AirTable[0], 8);
    EXPECT_EQ(
        r.diagnostics.lines,
        (std::vector<std::string>{
            "liquid sensor table from " + (here.path() / "EKION.CSV").string(),
            (here.path() / "EKION.CSV").string() + ": only 3 of the 256 values; the others "
                                                   "keep the built-in table's values",
            "air sensor table from " + (config.path() / "kion.csv").string(),
            (config.path() / "kion.csv").string() + ": only 2 of the 256 values; the "
                                                    "others keep the built-in table's values"}));
  }
  {
    SCOPED_TRACE("in neither folder");
    const Read r = ReadSettingsFrom({missing, here.path()});
    EXPECT_EQ(r.state.PortNumber, 1);
    EXPECT_EQ(r.state.ErrorCode, platform::kFileNotFound);
    EXPECT_TRUE(r.diagnostics.lines.empty());
    EXPECT_EQ(r.printer.lines, (std::vector<std::string>{kDefaultsLine, kDoneLine}));
  }
  {
    SCOPED_TRACE("a folder in place of the file in the first folder");
    ASSERT_TRUE(fs::create_directory(here.path() / "Ondo.txt"));
    const Read r = ReadSettingsFrom({here.path(), config.path()});
    EXPECT_EQ(r.state.PortNumber, 1);
    EXPECT_EQ(r.state.ErrorCode, platform::kPathAccessError);
    EXPECT_EQ(r.diagnostics.lines,
              std::vector<std::string>{(here.path() / "Ondo.txt").string() +
                                       ": not a regular file, using the defaults"});
  }
}

// A file saved by an editor that adds ".txt" to a name whose extension the system hides
// ("ONDO.TXT.txt") is read where its folder has no file of the plain name, and said; the
// plain name, in any case, still comes first in its folder, and the folders keep their
// order. Other additions are not taken.
TEST(DataFilesTest, ANameWithAnAddedExtensionIsReadAndSaid) {
  const struct {
    std::string what;
    std::vector<std::string> here;    // files of the first folder
    std::vector<std::string> config;  // files of the second
    std::string read;                 // "here/NAME", "config/NAME" or "" for none
  } cases[] = {
      {"saved by Notepad", {"ONDO.TXT.txt"}, {}, "here/ONDO.TXT.txt"},
      {"any case", {"ondo.txt.TXT"}, {}, "here/ondo.txt.TXT"},
      {"saved from a spreadsheet", {"Ondo.Txt.csv"}, {}, "here/Ondo.Txt.csv"},
      {"the plain name first", {"ONDO.TXT.txt", "ondo.txt"}, {}, "here/ondo.txt"},
      {"the first in byte order", {"ondo.txt.txt", "ONDO.TXT.TXT"}, {}, "here/ONDO.TXT.TXT"},
      {"the first folder first", {"ONDO.TXT.txt"}, {"ONDO.TXT"}, "here/ONDO.TXT.txt"},
      {"in the second folder", {}, {"ONDO.TXT.txt"}, "config/ONDO.TXT.txt"},
      {"another extension", {"ONDO.TXT.bak", "ONDO.TXT~", "ONDO.TXT.txt.txt"}, {}, ""},
      {"another name", {"ONDO.TX.txt", "XONDO.TXT.txt", "ONDO.TXTtxt"}, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder here;
    TempFolder config;
    for (const std::string& name : c.here) ASSERT_TRUE(here.Write(name, "Port=2\r\n"));
    for (const std::string& name : c.config) ASSERT_TRUE(config.Write(name, "Port=3\r\n"));
    const Read r = ReadSettingsFrom({here.path(), config.path()});
    if (c.read.empty()) {
      EXPECT_EQ(r.state.ErrorCode, platform::kFileNotFound);
      EXPECT_EQ(r.state.PortNumber, 1);
      EXPECT_TRUE(r.diagnostics.lines.empty());
      continue;
    }
    const bool first = c.read.starts_with("here/");
    const std::string name = c.read.substr(c.read.find('/') + 1);
    const fs::path path = (first ? here.path() : config.path()) / name;
    EXPECT_EQ(r.state.PortNumber, first ? 2 : 3);
    EXPECT_EQ(r.state.ErrorCode, 0);
    const bool plain = name.size() == std::string_view("ONDO.TXT").size();
    ASSERT_EQ(r.diagnostics.lines.size(), 1U);
    EXPECT_EQ(r.diagnostics.lines[0],
              "settings from " + path.string() + (plain ? "" : ", read as ONDO.TXT"));
    EXPECT_EQ(r.diagnostics.shown[0],
              plain ? name + " を読みました（" + path.string() + "）。"
                    : name + " を ONDO.TXT として読みました（" + path.string() + "）。");
  }
}

// The sensor tables are looked up alike: "KION.CSV.csv" is the air sensor's table.
TEST(DataFilesTest, ASensorTableWithAnAddedExtensionIsRead) {
  TempFolder here;
  ASSERT_TRUE(here.Write("KION.CSV.csv", "t\r\n8,9\r\n"));
  ASSERT_TRUE(here.Write("ekion.csv.txt", "t\r\n5,6\r\n"));
  const Read r = ReadTablesFrom({here.path()});
  EXPECT_EQ(r.state.AirTable[0], 8);
  EXPECT_EQ(r.state.LiquidTable[0], 5);
  // Each file's line, and the shortage of its two values.
  const std::string short_table =
      ": only 2 of the 256 values; the others keep the built-in "
      "table's values";
  EXPECT_EQ(
      r.diagnostics.lines,
      (std::vector<std::string>{
          "liquid sensor table from " + (here.path() / "ekion.csv.txt").string() +
              ", read as EKION.CSV",
          (here.path() / "ekion.csv.txt").string() + short_table,
          "air sensor table from " + (here.path() / "KION.CSV.csv").string() + ", read as KION.CSV",
          (here.path() / "KION.CSV.csv").string() + short_table}));
}

TEST(AdaptDataTextTest, FormsFoundAndTheTextLeft) {
  const struct {
    std::string in;
    std::string out;
    bool utf8;
    bool lf_only;
  } cases[] = {
      {"", "", false, false},
      {"a\r\nb\nc", "a\r\nb\nc", false, false},
      {"a\nb\n", "a\rb\r", false, true},
      {"a\nb\x1a\r\n", "a\rb", false, true},  // what follows Ctrl-Z does not count
      {"\xEF\xBB\xBF", "", true, false},      // a mark alone
      {"\xEF\xBB\xBF"
       "a\r\n",
       "a\r\n", true, false},
      {"\x82\xa0\n", "\x82\xa0\r", false, true},     // Shift-JIS あ
      {"\xE3\x81\x82\n", "\x82\xa0\r", true, true},  // UTF-8 あ
      {"\xE3\x81\x82\x1a\xFF", "\x82\xa0", true, false},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    const core::TextForm form = core::AdaptDataText(text);
    EXPECT_EQ(text, c.out) << c.in;
    EXPECT_EQ(form.utf8, c.utf8) << c.in;
    EXPECT_EQ(form.lf_only, c.lf_only) << c.in;
    EXPECT_EQ(form.unconvertible, 0u) << c.in;
  }
}

}  // namespace
