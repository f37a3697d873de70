// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The file of a kept run. ASCII, LF line ends, a header line, then one line a sample:
//
//   sample,time,seconds,celsius
//   0,2026-12-20T09:15:02,0.0,21.00
//
// the sample's index from 0; the local date and time it was recorded; the seconds since the
// run's first sample by the program's clock, one decimal (a pause shows as a gap); the
// temperature as recorded, two decimals.
//
// ParseRun reads such a file into typed rows, or names the row that is not a run's. It
// also reads the file after a spreadsheet (LibreOffice Calc, Excel) has opened and saved it
// as CSV. Every file it takes, written again with RunLine, reads back as the same rows.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace records {

inline constexpr std::string_view kRunHeader = "sample,time,seconds,celsius";
// A run holds at most this many samples: the slots of TempSeries.
inline constexpr int kRunMaxRows = 10001;
// The seconds of a row are below 10^12 (twelve whole digits, over 30000 years); a run that
// goes on longer stays at the last tenth.
inline constexpr int64_t kRunMaxTenths = 9'999'999'999'999;
// The temperatures a run may hold, in hundredths of a degree: from absolute zero to
// 1000 degrees, far beyond any classroom sensor.
inline constexpr int32_t kRunMinHundredths = -27315;
inline constexpr int32_t kRunMaxHundredths = 100000;

// A local date and time as the wall clock shows it, whole seconds. It is kept as written:
// a file from another time zone may hold a time that does not exist in this one (02:30 of
// a spring-forward day), and it is written back the same.
struct LocalTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;  // up to 60, a leap second
  friend auto operator<=>(const LocalTime&, const LocalTime&) = default;
};

// The local date and time of `time` in the time zone of the program.
LocalTime LocalTimeOf(std::time_t time);
// The same as a row of a run's file holds it: within the years a file may hold (1900 to
// 9999), a clock outside them giving the nearest time within, so that every row written
// reads back.
LocalTime RowTimeOf(std::time_t time);
// The moment that the local date and time stands for; a time that does not exist is taken
// as the moment the clock would show it with the hour before the change.
std::time_t MomentOf(const LocalTime& time);
// "2026-12-20T09:15:02".
std::string LocalTimeText(const LocalTime& time);

struct RunRow {
  LocalTime time;          // when it was recorded
  int64_t tenths = 0;      // tenths of a second since the run's first sample
  int32_t hundredths = 0;  // hundredths of a degree Celsius
  friend bool operator==(const RunRow&, const RunRow&) = default;
};

// One line of a run's file, with its LF.
std::string RunLine(int index, const RunRow& row);

// Reads the text of a run's file. Besides what RunLine writes it takes what a spreadsheet
// saves: a UTF-8 byte-order mark, CR LF line ends, `;` between the fields, quoted fields,
// decimal commas, fewer decimals ("21", "21.5"), the columns in any order and others
// besides them (found by the header's names; the others' cells are not read, whatever their
// encoding), date-times as "2026-12-20 09:15:02", "2026/12/20 9:15:02" and
// "2026/12/20 9:15", and empty rows at the end. The time, seconds and celsius columns must be
// there; the sample numbers, where they are, must count 0, 1, 2, ...; the seconds must not
// go back; the temperatures must lie within kRunMinHundredths..kRunMaxHundredths; and there
// must be one sample at least and kRunMaxRows at most.
// A failure names the file's row (the header is row 1) in its `line` and its text: "row 3:
// the time is not a date and time: \"x\"".
platform::Result<std::vector<RunRow>> ParseRun(std::string_view text);

// A run as read from its file, and the file's row (the header is row 1) that was left out
// because it was torn, or 0.
struct RunRead {
  std::vector<RunRow> rows;
  int torn_row = 0;
};
// As ParseRun, but the last row of a file that does not end in a line end is taken as torn,
// cut short as a write that stopped part way leaves it, and left out, when it does not read
// as a row or when the file is written as RunLine writes it (its header, LF line ends, no
// byte-order mark), since every row of such a file ends in its LF. ParseRun leaves it out
// just the same.
platform::Result<RunRead> ReadRun(std::string_view text);

}  // namespace records
