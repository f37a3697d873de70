// SPDX-License-Identifier: GPL-2.0-or-later
// The file of a kept run: the line format, what a spreadsheet saves of it, the reader's
// refusals, and the round trip of every file the reader takes.

#include "records/run_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/time_zone.h"

namespace records {
namespace {

std::string Header() {
  return std::string(kRunHeader) + "\n";
}

// The file RunLine writes for `rows`.
std::string Written(const std::vector<RunRow>& rows) {
  std::string text = Header();
  for (size_t i = 0; i < rows.size(); ++i) text += RunLine(static_cast<int>(i), rows[i]);
  return text;
}

TEST(RunFileTest, LinesAsWritten) {
  const LocalTime t{2026, 12, 20, 9, 15, 2};
  const struct {
    int index;
    int64_t tenths;
    int32_t hundredths;
    std::string line;
  } cases[] = {
      {0, 0, 2100, "0,2026-12-20T09:15:02,0.0,21.00\n"},
      {7, 35, -250, "7,2026-12-20T09:15:02,3.5,-2.50\n"},
      {12, 12345, -5, "12,2026-12-20T09:15:02,1234.5,-0.05\n"},
      {10000, 49995, 0, "10000,2026-12-20T09:15:02,4999.5,0.00\n"},
      {3, 14822977015, -27315, "3,2026-12-20T09:15:02,1482297701.5,-273.15\n"},
      {4, kRunMaxTenths, kRunMaxHundredths, "4,2026-12-20T09:15:02,999999999999.9,1000.00\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunLine(c.index, {t, c.tenths, c.hundredths}), c.line);
  }
  EXPECT_EQ(LocalTimeText({1980, 1, 2, 3, 4, 5}), "1980-01-02T03:04:05");
}

// What the writer writes reads back as the same rows, whatever the time zone: seconds
// beyond nine digits (a run from 1980 continued today), a local time that does not exist
// here (02:30 of New York's spring-forward day), the temperatures at both limits.
TEST(RunFileTest, ReadsBackWhatItWritesInEveryTimeZone) {
  const std::vector<RunRow> rows = {{{1980, 1, 1, 9, 0, 0}, 0, 2100},
                                    {{1980, 1, 1, 9, 0, 1}, 5, -27315},
                                    {{2026, 3, 8, 2, 30, 0}, 14822977015, 100000},
                                    {{2026, 12, 31, 23, 59, 60}, kRunMaxTenths, -5}};
  for (const char* zone : {"America/New_York", "Asia/Tokyo", "UTC"}) {
    support::TimeZone in_zone(zone);
    const std::string text = Written(rows);
    EXPECT_NE(text.find(",2026-03-08T02:30:00,1482297701.5,1000.00\n"), std::string::npos) << text;
    const auto parsed = ParseRun(text);
    ASSERT_TRUE(parsed.ok()) << zone << ": " << parsed.error();
    EXPECT_EQ(*parsed, rows) << zone;
    EXPECT_EQ(Written(*parsed), text) << zone;
  }
}

// A kept run after a spreadsheet opened it and saved it as CSV: each file as LibreOffice
// Calc or Excel writes it (tests/data/spreadsheet_runs/), with the teacher's column in it.
TEST(RunFileTest, ReadsWhatSpreadsheetsSave) {
  const struct {
    const char* file;
    bool seconds;  // the times keep their seconds
  } cases[] = {
      {"excel_sjis_minutes.csv", false},      {"excel_utf8_bom_seconds.csv", true},
      {"libreoffice_de_semicolon.csv", true}, {"libreoffice_de_comma.csv", true},
      {"libreoffice_sjis_quoted.csv", true},
  };
  for (const auto& c : cases) {
    const std::string text =
        support::ReadFile(std::string(ONDOKEI_TEST_DATA) + "/spreadsheet_runs/" + c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    const int s = c.seconds ? 44 : 0;
    const std::vector<RunRow> expected = {{{2026, 12, 21, 5, 1, s}, 0, 2100},
                                          {{2026, 12, 21, 5, 1, s}, 5, 2150},
                                          {{2026, 12, 21, 5, 1, c.seconds ? 45 : 0}, 10, -25}};
    const auto parsed = ParseRun(text);
    ASSERT_TRUE(parsed.ok()) << c.file << ": " << parsed.error();
    EXPECT_EQ(*parsed, expected) << c.file;
  }
}

// The forms a spreadsheet may give each part of a row, one at a time.
TEST(RunFileTest, ReadsEachFormASpreadsheetGives) {
  const RunRow first{{2026, 12, 20, 9, 15, 2}, 0, 2100};
  const RunRow second{{2026, 12, 20, 9, 15, 3}, 5, -250};
  const struct {
    std::string text;
    std::vector<RunRow> rows;
  } cases[] = {
      {"\xEF\xBB\xBFsample,time,seconds,celsius\r\n0,2026-12-20T09:15:02,0,21\r\n"
       "1,2026-12-20T09:15:03,0.5,-2.5",
       {first, second}},
      {"sample;time;seconds;celsius\n0;2026-12-20 09:15:02;0,0;21,00\n"
       "1;2026-12-20 09:15:03;0,5;-2,5\n",
       {first, second}},
      {"\"sample\",\"time\",\"seconds\",\"celsius\"\n\"0\",\"2026/12/20 9:15:02\",\"0\",\"21\"\n",
       {first}},
      {"sample,time,seconds,celsius\n0,2026-12-20 09:15:02,\"0,0\",\"21,00\"\n", {first}},
      // The teacher's columns, before, between and after; a note over two lines.
      {"note,celsius,time,sample,x,seconds\n\"a, b\",21,2026-12-20T09:15:02,0,,0\n"
       ",-2.50,2026-12-20T09:15:03,1,\"two\nlines\",0.5\n",
       {first, second}},
      // Without sample numbers the rows count from 0.
      {"time,seconds,celsius\n2026-12-20T09:15:02,0.0,21.00\n", {first}},
      // Cells left empty at the end of a row, or added; empty rows at the end.
      {"sample,time,seconds,celsius,note\n0,2026-12-20T09:15:02,0.0,21.00\n"
       "1,2026-12-20T09:15:03,0.5,-2.50,,,\n,,,,\n\n",
       {first, second}},
      {"sample,time,seconds,celsius\n 0 , 2026/12/20 9:15 ,0.0, 21.00 \n",
       {{{2026, 12, 20, 9, 15, 0}, 0, 2100}}},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseRun(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << "\n" << parsed.error();
    EXPECT_EQ(*parsed, c.rows) << c.text;
  }
}

// The last row of a file that does not end in a line end, as a write that stopped part way
// leaves it: left out, and named, when it does not read or the file is as the store writes
// it; a spreadsheet's whole last row without its line end stays.
TEST(RunFileTest, ATornLastRowIsLeftOut) {
  const std::string header = Header();
  const std::string good = "0,2026-12-20T09:15:02,0.0,21.00\n";
  const RunRow first{{2026, 12, 20, 9, 15, 2}, 0, 2100};
  const RunRow second{{2026, 12, 20, 9, 15, 3}, 5, 2150};
  const struct {
    std::string text;
    std::vector<RunRow> rows;
    int torn_row;
  } cases[] = {
      {header + good + "1,2026-12-20T09:15:0", {first}, 3},
      {header + good + "1", {first}, 3},
      {header + good + "1,2026-12-20T09:15:03,0.5,21.5", {first}, 3},  // 21.50, or 21.55?
      {header + good + "1,2026-12-20T09:15:03,0.5,21.50\r", {first}, 3},
      {"time;seconds;celsius\r\n2026-12-20 09:15:02;0,0;21\r\n2026-12-20 09:15:03;0,5", {first}, 3},
      {"time;seconds;celsius\r\n2026-12-20 09:15:02;0,0;21\r\n2026-12-20 09:15:03;0,5;21,5",
       {first, second},
       0},
      {header + good + "1,2026-12-20T09:15:03,0.5,21.50\n", {first, second}, 0},
      {header + good + "1,2026-12-20T09:15:03,0.5,21.50\n\n", {first, second}, 0},
  };
  for (const auto& c : cases) {
    const auto read = ReadRun(c.text);
    ASSERT_TRUE(read.ok()) << c.text << "\n" << read.error();
    EXPECT_EQ(read->rows, c.rows) << c.text;
    EXPECT_EQ(read->torn_row, c.torn_row) << c.text;
    const auto parsed = ParseRun(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text;
    EXPECT_EQ(*parsed, c.rows) << c.text;
  }
  // A torn row is all there is: no samples.
  const auto alone = ReadRun(header + "0,2026-12-2");
  ASSERT_FALSE(alone.ok());
  EXPECT_EQ(alone.error(), "row 2: no samples");
}

TEST(RunFileTest, WhatIsNotARunIsRefusedWithItsRow) {
  const std::string header = Header();
  const std::string good = "0,2026-12-20T09:15:02,0.0,21.00\n";
  std::string too_long = header;
  for (int i = 0; i <= kRunMaxRows; ++i) {
    too_long += std::to_string(i) + ",2026-12-20T09:15:02," + std::to_string(i) + ".0,21.00\n";
  }
  const struct {
    std::string text;
    int row;
    std::string message;
  } cases[] = {
      {"", 1, "the file is empty"},
      {"\xEF\xBB\xBF", 1, "the file is empty"},
      {"a,b,c\n" + good, 1, "the header has no celsius column"},
      {"Sample,Time,Seconds,Celsius\n" + good, 1, "the header has no celsius column"},
      {"sample,seconds,celsius\n0,0.0,21.00\n", 1, "the header has no time column"},
      {"sample;time;celsius\n0;2026-12-20T09:15:02;21\n", 1, "the header has no seconds column"},
      {"\"sample,time,seconds,celsius\n" + good, 1, "a quote is not closed"},
      {header, 2, "no samples"},
      {header + "\n\n", 2, "no samples"},
      {header + good + "1,2026-12-20T09:15:02,0.5\n", 3, "3 fields where the header names 4"},
      {header + good + "1,2026-12-20T09:15:02,0.5,21.00,x\n", 3,
       "5 fields where the header names 4"},
      // A decimal comma that is not quoted splits the temperature.
      {header + good + "1,2026-12-20T09:15:02,0.5,21,5\n", 3, "5 fields where the header names 4"},
      {header + good + "\n1,2026-12-20T09:15:02,0.5,21.00\n", 3, "the row is empty"},
      {header + good + "1,2026-12-20T09:15:02,0.5,\"21.00\n", 3, "a quote is not closed"},
      {header + good + "2,2026-12-20T09:15:02,0.5,21.00\n", 3, "the sample should be 1"},
      {header + "x,2026-12-20T09:15:02,0.0,21.00\n", 2, "the sample should be 0"},
      {header + "0,2026-12-20,0.0,21.00\n", 2, "the time is not a date and time"},
      {header + "0,12/20/2026 09:15,0.0,21.00\n", 2, "the time is not a date and time"},
      {header + "0,2026-12/20 09:15,0.0,21.00\n", 2, "the time is not a date and time"},
      {header + "0,2026-02-29T09:15:02,0.0,21.00\n", 2, "the time is not a date and time"},
      {header + "0,2026-12-20T25:15:02,0.0,21.00\n", 2, "the time is not a date and time"},
      {header + "0,2026-12-20T09:15:2,0.0,21.00\n", 2, "the time is not a date and time"},
      {header + good + "1,2026-12-20T09:15:02,abc,21.00\n", 3, "the seconds are not"},
      {header + good + "1,2026-12-20T09:15:02,-0.5,21.00\n", 3, "the seconds are not"},
      {header + good + "1,2026-12-20T09:15:02,0.25,21.00\n", 3, "the seconds are not"},
      {header + good + "1,2026-12-20T09:15:02,1000000000000.0,21.00\n", 3, "the seconds are not"},
      {header + "0,2026-12-20T09:15:02,5.0,21.00\n1,2026-12-20T09:15:02,4.5,21.00\n", 3,
       "the seconds go back"},
      {header + good + "1,2026-12-20T09:15:02,0.5,warm\n", 3, "the celsius are not"},
      {header + good + "1,2026-12-20T09:15:02,0.5,21.005\n", 3, "the celsius are not"},
      {header + good + "1,2026-12-20T09:15:02,0.5,\n", 3, "the celsius are not"},
      {header + good + "1,2026-12-20T09:15:02,0.5,1e3\n", 3, "the celsius are not"},
      {header + good + "1,2026-12-20T09:15:02,0.5,9999.99\n", 3, "the celsius are impossible"},
      {header + good + "1,2026-12-20T09:15:02,0.5,1000.01\n", 3, "the celsius are impossible"},
      {header + good + "1,2026-12-20T09:15:02,0.5,-273.16\n", 3, "the celsius are impossible"},
      {too_long, kRunMaxRows + 2, "more than 10001 samples"},
  };
  for (const auto& c : cases) {
    const auto r = ParseRun(c.text);
    const std::string shown = c.text.substr(0, 80);
    EXPECT_FALSE(r.ok()) << shown;
    EXPECT_EQ(r.status().line, c.row) << shown << ": " << r.error();
    EXPECT_EQ(r.error().rfind("row " + std::to_string(c.row) + ": " + c.message, 0), 0u)
        << shown << ": " << r.error();
  }
  // The longest run there is reads, and so do the temperatures at the limits.
  const size_t last_line = too_long.rfind('\n', too_long.size() - 2);
  EXPECT_TRUE(ParseRun(too_long.substr(0, last_line + 1)).ok());
  EXPECT_TRUE(ParseRun(header + "0,2026-12-20T09:15:02,0.0,-273.15\n").ok());
  EXPECT_TRUE(ParseRun(header + "0,2026-12-20T09:15:02,0.0,1000\n").ok());
}

}  // namespace
}  // namespace records
