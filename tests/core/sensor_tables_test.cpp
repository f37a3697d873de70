// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/sensor_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "core/error_trap.h"
#include "machine/sjis.h"
#include "messages/diagnostics.h"
#include "tests/support/recording.h"
#include "tests/support/temp_folder.h"

namespace {

// Checks the 256-element tables that turn a sensor reading into a value, from the built-in numbers
// to those read from files. The tests work from the inside out: first the built-in tables and the
// choice between them, then ReadTableValues on content held in memory, then ReadSensorFiles on
// folders. A table is filled beforehand, with kKept or with the built-in values, so a test can
// tell an element that was stored from one left alone. The file tests share ReadFrom, which
// returns the state together with what was printed and reported.
const std::filesystem::path kData = ONDOKEI_TEST_DATA;
constexpr int16_t kKept = 7777;  // a value that no case stores

TEST(BuiltInTablesTest, HoldTheTabulatedValues) {
  const core::SensorTable& liquid = core::BuiltInLiquidTable();
  const core::SensorTable& air = core::BuiltInAirTable();
  // Sums of the two tables as tabulated, then the bytes where they differ or bend.
  EXPECT_EQ(std::accumulate(liquid.begin(), liquid.end(), 0), 8962);
  EXPECT_EQ(std::accumulate(air.begin(), air.end(), 0), 9234);
  for (const core::SensorTable* table : {&liquid, &air}) {
    EXPECT_EQ((*table)[0], -40);
    EXPECT_EQ((*table)[26], -20);
    EXPECT_EQ((*table)[255], 120);
    // Equal neighbours pass this check, and there must be some: 256 whole numbers from -40 to 120
    // have at most 161 different values.
    EXPECT_TRUE(std::is_sorted(table->begin(), table->end()));
  }
  EXPECT_EQ(liquid[39], -10);
  EXPECT_EQ(liquid[14], -32);
  EXPECT_EQ(air[14], -31);
  EXPECT_EQ(liquid[240], 110);
  EXPECT_EQ(air[240], 116);
  EXPECT_EQ(air[183], 62);
}

TEST(BuiltInTablesTest, LoadAndSelectByKind) {
  core::State state;
  core::LoadBuiltInTables(state);
  EXPECT_EQ(state.LiquidTable, core::BuiltInLiquidTable());
  EXPECT_EQ(state.AirTable, core::BuiltInAirTable());

  // Gives element 100 a different mark in each table, so that ConvertReading(state, 100) shows
  // which one was selected. The marks go in before SelectSensorTable is called, because
  // ActiveTable is compared with the changed tables.
  state.LiquidTable[100] = 1;
  state.AirTable[100] = 2;
  // Only -1 selects the air table; 0, 1 and -2 all give the liquid table, so the sign alone does
  // not decide.
  for (float kind : {-1.0f, 0.0f, 1.0f, -2.0f}) {
    state.SensorKind = kind;
    core::SelectSensorTable(state);
    EXPECT_EQ(state.ActiveTable, kind == -1 ? state.AirTable : state.LiquidTable) << kind;
    EXPECT_EQ(core::ConvertReading(state, 100), kind == -1 ? 2 : 1) << kind;
  }
}

// One content and what reading it must leave behind. The values are listed only as far as they are
// stored, so {1, 0, 2} means elements 0 to 2 are written and element 3 onwards is not.
struct ValuesCase {
  const char* name;
  std::string content;
  std::vector<int16_t> values;  // elements 0.. that are stored; the rest keep kKept
  int16_t error;
};

// Short contents: the table is never full, so the error is the end of the content unless
// a later case says otherwise.
const ValuesCase kValueCases[] = {
    {"title line ignored", "9,9,9\r\n1,2", {1, 2}, platform::kInputPastEnd},
    {"lf after cr is part of the line end", "t\r\n1\r\n2\r\n", {1, 2}, platform::kInputPastEnd},
    {"cr alone ends a line", "t\r1\r2", {1, 2}, platform::kInputPastEnd},
    {"spaces separate", "t\r\n1 2   3", {1, 2, 3}, platform::kInputPastEnd},
    {"spaces before a value skipped", "t\r\n   4,  5", {4, 5}, platform::kInputPastEnd},
    {"blank then comma is one separator", "t\r\n1 ,2 , 3", {1, 2, 3}, platform::kInputPastEnd},
    {"blank then line end is one separator", "t\r\n1  \r\n2", {1, 2}, platform::kInputPastEnd},
    {"two commas", "t\r\n1,,2", {1, 0, 2}, platform::kInputPastEnd},
    {"comma, blank, comma", "t\r\n1, ,2", {1, 0, 2}, platform::kInputPastEnd},
    {"comma at end of line", "t\r\n1,\r\n2", {1, 0, 2}, platform::kInputPastEnd},
    {"empty line", "t\r\n1\r\n\r\n2", {1, 0, 2}, platform::kInputPastEnd},
    {"comma at the start of a line", "t\r\n1\r\n ,2", {1, 0, 2}, platform::kInputPastEnd},
    {"comma at the end of the content adds nothing", "t\r\n1,", {1}, platform::kInputPastEnd},
    {"field not starting with a number",
     "t\r\nabc,+,.,-,&H10,5",
     {0, 0, 0, 0, 0, 5},
     platform::kInputPastEnd},
    {"junk after a number in the same field",
     "t\r\n12abc,1e5,7",
     {12, 1, 7},
     platform::kInputPastEnd},
    {"bare lf is not a separator", "t\r\n1\n2,\n3,4", {1, 0, 4}, platform::kInputPastEnd},
    {"bare lf in the title keeps it one line", "t\n1,2", {}, platform::kInputPastEnd},
    {"ties to even",
     "t\r\n10.5,11.5,-0.5,-13.5,0.5,.5,-.5,1.5",
     {10, 12, 0, -14, 0, 0, 0, 2},
     platform::kInputPastEnd},
    {"nearest",
     "t\r\n2.4999,2.5000001,-2.51,+3,5.,-0,.6,-.6",
     {2, 3, -3, 3, 5, 0, 1, -1},
     platform::kInputPastEnd},
    {"limits",
     "t\r\n32767,-32768,32767.4,-32768.5",
     {32767, -32768, 32767, -32768},
     platform::kInputPastEnd},
    {"long fraction",
     "t\r\n0." + std::string(400, '0') + "1," + "7." + std::string(400, '9'),
     {0, 8},
     platform::kInputPastEnd},
    {"ctrl-z ends the content", "t\r\n1,2\x1a,3", {1, 2}, platform::kInputPastEnd},
    {"ctrl-z in the title", "t\x1a\r\n1", {}, platform::kInputPastEnd},
    {"empty content", "", {}, platform::kInputPastEnd},
};

TEST(ReadTableValuesTest, ByteLevelRules) {
  for (const ValuesCase& c : kValueCases) {
    core::SensorTable table;
    table.fill(kKept);
    const int16_t error = core::ReadTableValues(c.content, table);
    // Pads the listed values with kKept up to the table size. Comparing whole tables then also
    // proves that nothing was written past the last expected value.
    std::vector<int16_t> expected = c.values;
    expected.resize(core::kTableSize, kKept);
    EXPECT_EQ(std::vector<int16_t>(table.begin(), table.end()), expected) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

// The title line, then `count` numbers 0, 1, 2 ... separated by `separator`, or by a line
// end after every `per_line` of them when that is not 0.
std::string Numbered(int count, const std::string& separator, int per_line = 0) {
  // The title line is seven bytes long. ReportsWhatWasNotAPlainNumber cuts it off again with
  // substr(7), so a change of its length must be made there too.
  std::string content = "title\r\n";
  for (int i = 0; i < count; ++i) {
    // The last number is followed by a separator as well. With per_line 16 the line end comes
    // after 15, 31 and so on, in place of the separator and not in addition to it.
    content +=
        std::to_string(i) + (per_line != 0 && i % per_line == per_line - 1 ? "\r\n" : separator);
  }
  return content;
}

TEST(ReadTableValuesTest, FullTablesWhateverTheLayout) {
  const struct {
    const char* separator;
    int per_line;
  } layouts[] = {{",", 0}, {"\r\n", 0}, {" ", 0}, {" , ", 0}, {",", 16}, {" ", 7}};
  for (const auto& layout : layouts) {
    // With 256 numbers the table is exactly full, and with 300 there are 44 left over. Both must
    // give error 0: reading ends with the full table and the rest is ignored.
    for (int count : {256, 300}) {
      core::SensorTable table;
      table.fill(kKept);
      EXPECT_EQ(core::ReadTableValues(Numbered(count, layout.separator, layout.per_line), table), 0)
          << count;
      for (int i = 0; i < core::kTableSize; ++i) {
        ASSERT_EQ(table[i], i) << layout.separator << " " << layout.per_line;
      }
    }
  }
}

TEST(ReadTableValuesTest, OutOfRangeKeepsTheElementAndReadsOn) {
  // The values lie just outside the 16-bit range or far beyond it. 32767.5 belongs here because a
  // tie goes to the even number, 32768, which does not fit; -32768.5 goes to -32768 and is
  // accepted in the "limits" case.
  for (const char* bad : {"40000", "32768", "-32769", "32767.5", "99999999999999999999999"}) {
    std::string content = "title\r\n";
    // The bad value stands in seventh place counting from 0 and must use up that place: element 8
    // still gets 8. If it were dropped without using its place, element 7 would hold 8 and the
    // later ones would shift too.
    for (int i = 0; i < 257; ++i) content += (i == 7 ? bad : std::to_string(i)) + ",";
    core::SensorTable table;
    table.fill(kKept);
    EXPECT_EQ(core::ReadTableValues(content, table), platform::kNumberOverflow) << bad;
    EXPECT_EQ(table[6], 6);
    EXPECT_EQ(table[7], kKept) << bad;
    EXPECT_EQ(table[8], 8);
    EXPECT_EQ(table[255], 255);
  }
}

struct Files {
  core::State state;
  support::RecordingPrinter printer;
  support::RecordingDiagnostics diagnostics;
};

// Loads the built-in tables before reading, so elements that a file does not supply can be
// compared with them afterwards.
Files ReadFrom(const std::filesystem::path& dir) {
  Files files;
  core::LoadBuiltInTables(files.state);
  files.state.ErrorCode = 99;  // cleared before the first file
  core::ReadSensorFiles(files.state, files.printer, files.diagnostics, {dir});
  return files;
}

// The expected lines are converted to Shift-JIS because the printer records them in that encoding.
const std::string kLiquidLine = machine::Utf8ToSjis("液温データを読みこみます。");
const std::string kAirLine = machine::Utf8ToSjis("気温データを読みこみます。");
const std::string kShortLine = machine::Utf8ToSjis("データが足りません！");

TEST(ReadSensorFilesTest, FullLiquidFileAndShortAirFile) {
  const Files files = ReadFrom(kData / "sensor_full_and_short");
  for (int i = 0; i < core::kTableSize; ++i) {
    ASSERT_EQ(files.state.LiquidTable[i], i - 60) << i;
    // The air file gives 200 down to 1 for the first 200 elements; the other 56 stay as built in.
    ASSERT_EQ(files.state.AirTable[i], i < 200 ? 200 - i : core::BuiltInAirTable()[i]) << i;
  }
  EXPECT_EQ(files.printer.lines, (std::vector{kLiquidLine, kAirLine, kShortLine}));
  EXPECT_NE(files.state.ErrorCode, 0);
}

TEST(ReadSensorFilesTest, MissingLiquidFileLowerCaseAirFileWithValueOutOfRange) {
  const Files files = ReadFrom(kData / "sensor_air_only");
  EXPECT_EQ(files.state.LiquidTable, core::BuiltInLiquidTable());
  for (int i = 0; i < core::kTableSize; ++i) {
    ASSERT_EQ(files.state.AirTable[i], i == 7 ? core::BuiltInAirTable()[7] : 100 + i) << i;
  }
  // The missing liquid file prints no line at all. The shortage line follows the air file although
  // only element 7 was not stored, so it is printed for an overflow too, not just for an early
  // end.
  EXPECT_EQ(files.printer.lines, (std::vector{kAirLine, kShortLine}));
  EXPECT_EQ(files.state.ErrorCode, platform::kNumberOverflow);
}

TEST(ReadSensorFilesTest, EmptyFileShortFileAndNoFiles) {
  // An empty EKION.CSV, then a Kion.csv with two values: each file its own shortage line.
  const Files empty = ReadFrom(kData / "sensor_empty");
  EXPECT_EQ(empty.state.LiquidTable, core::BuiltInLiquidTable());
  EXPECT_EQ(empty.state.AirTable[0], 5);
  EXPECT_EQ(empty.state.AirTable[1], 6);
  EXPECT_EQ(empty.state.AirTable[2], core::BuiltInAirTable()[2]);
  // The order matters: a shortage line comes directly after the reading line of its own file,
  // before the next file is begun.
  EXPECT_EQ(empty.printer.lines, (std::vector{kLiquidLine, kShortLine, kAirLine, kShortLine}));

  const Files none = ReadFrom(kData / "no_such_folder");
  EXPECT_EQ(none.state.LiquidTable, core::BuiltInLiquidTable());
  EXPECT_EQ(none.state.AirTable, core::BuiltInAirTable());
  EXPECT_TRUE(none.printer.lines.empty());
  // The code set in ReadFrom was 99, so this value can only come from the failed search for the
  // files.
  EXPECT_EQ(none.state.ErrorCode, platform::kFileNotFound);
}

// What the reader tells of a table file not written as a table: values that are not plain
// numbers (each read as the format reads it) and a file with fewer than 256 values.
TEST(ReadTableValuesTest, ReportsWhatWasNotAPlainNumber) {
  // The cases below put a few fields of their own in front of a shorter run of numbers to reach
  // 256 again: "1,nan" and 254 more, or three fields and 253 more. Odd and empty fields therefore
  // count as values read.
  const std::string full = Numbered(256, ",");
  const struct {
    const char* name;
    std::string content;
    int odd;
    std::size_t line;
    const char* field;
    int16_t read;
    int values;
  } cases[] = {
      {"plain", full, 0, 0, "", 0, 256},
      {"nan", "t\r\n1,nan\r\n" + Numbered(254, ",").substr(7), 1, 2, "nan", 0, 256},
      {"1e309 on line 3", "t\r\n1,2\r\n1e309," + Numbered(253, ",").substr(7), 1, 3, "1e309", 1,
       256},
      {"hex and an empty field", "t\r\n0x10,,3," + Numbered(253, ",").substr(7), 2, 2, "0x10", 0,
       256},
      {"only 255", Numbered(255, ","), 0, 0, "", 0, 255},
      {"only a title", "t\r\n", 0, 0, "", 0, 0},
  };
  for (const auto& c : cases) {
    core::SensorTable table;
    table.fill(kKept);
    core::TableReport report;
    core::ReadTableValues(c.content, table, report);
    EXPECT_EQ(report.odd_values, c.odd) << c.name;
    EXPECT_EQ(report.first_odd_line, c.line) << c.name;
    EXPECT_EQ(report.first_odd_field, c.field) << c.name;
    EXPECT_EQ(report.first_odd_read, c.read) << c.name;
    EXPECT_EQ(report.values_read, c.values) << c.name;
  }
}

// Through the files: the odd value and the shortage are said with their file, and a UTF-32
// file is refused by name instead of being read as UTF-16.
TEST(ReadSensorFilesTest, OddValuesShortFilesAndUtf32AreSaid) {
  support::TempFolder folder;
  ASSERT_TRUE(folder.Write("EKION.CSV", "t\r\n1,nan,3\r\n"));
  // The length is given because the literal contains zero bytes, at which the string would
  // otherwise end. The first two bytes alone are the UTF-16 little-endian mark.
  std::string utf32("\xFF\xFE\0\0", 4);
  // Widens each ASCII character to four bytes, lowest byte first, to match the mark.
  for (char c : std::string("t\r\n1,2\r\n")) utf32 += std::string{c, '\0', '\0', '\0'};
  ASSERT_TRUE(folder.Write("KION.CSV", utf32));
  const Files files = ReadFrom(folder.path());
  // Counts the messages containing the given part. Expecting exactly 1 catches a repeated message
  // as well as a missing one.
  const auto said = [&](const std::string& part) {
    return std::count_if(files.diagnostics.shown.begin(), files.diagnostics.shown.end(),
                         [&](const std::string& m) { return m.find(part) != std::string::npos; });
  };
  EXPECT_EQ(said("EKION.CSV の 2 行目の「nan」は数になっていないので、0 として読みました"), 1);
  EXPECT_EQ(said("EKION.CSV には値が 3 個しかありません"), 1);
  EXPECT_EQ(said("KION.CSV は UTF-32 で保存されているので読めません"), 1);
  EXPECT_EQ(files.state.AirTable, core::BuiltInAirTable());
  // The 0 comes from "nan" in the file: the built-in table is sorted and still at -20 at element
  // 26, so its element 1 cannot be 0.
  EXPECT_EQ(files.state.LiquidTable[1], 0);
}

}  // namespace
