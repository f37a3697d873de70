// SPDX-License-Identifier: GPL-2.0-or-later
#include "records/run_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "machine/blanks.h"

namespace records {
namespace {

using machine::IsBlank;
using machine::Trim;

// Converts between the text of a run's file and typed rows, with seconds and temperatures held as
// integers so that no floating point rounds them. Parsing goes from the header, which settles the
// separator and the place of each column, to a loop that splits off one row at a time, checks its
// cells and appends it. The first misfit ends the parse with its row number, and no partial result
// is returned. Small helpers consume their input by shortening a string_view from the front.
// Writing runs the same units back through fixed-point formatting, and the clock conversions at
// the end serve callers that stamp or compare rows.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kYearMin = 1900;
constexpr int kYearMax = 9999;
constexpr size_t kSampleDigits = 6;
constexpr size_t kSecondsDigits = 12;     // kRunMaxTenths has twelve whole digits
constexpr size_t kTemperatureDigits = 9;  // read, then held to the temperature range

// Digits only, at least one and at most `max_digits`.
bool ParseDigits(std::string_view text, size_t max_digits, int64_t& out) {
  // The length limit is what keeps the sum below from overflowing: the longest limit passed in
  // this file is twelve digits.
  if (text.empty() || text.size() > max_digits) return false;
  out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

// "12", "12.5", "-3.25", "12,5": a decimal with at most `decimals` places (after a point or
// a comma) and `max_digits` whole digits, as a whole number of units of the last place.
bool ParseFixed(std::string_view text, int decimals, size_t max_digits, bool allow_negative,
                int64_t& out) {
  bool negative = false;
  if (allow_negative && !text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  std::string_view whole = text, fraction;
  if (const size_t point = text.find_first_of(".,"); point != std::string_view::npos) {
    whole = text.substr(0, point);
    fraction = text.substr(point + 1);
    // A point with nothing after it ("21.") is refused, and so are surplus decimals, rather than
    // being rounded.
    if (fraction.empty() || fraction.size() > static_cast<size_t>(decimals)) return false;
  }
  int64_t value = 0, part = 0;
  // At least one whole digit is required, so ".5" and a lone "-" fail here.
  if (!ParseDigits(whole, max_digits, value)) return false;
  if (!fraction.empty() && !ParseDigits(fraction, static_cast<size_t>(decimals), part)) {
    return false;
  }
  // Brings both parts to units of the last place: "12.5" with two decimals has part 5, padded to
  // 50, and value 12, scaled to 1200, together 1250.
  for (size_t i = fraction.size(); i < static_cast<size_t>(decimals); ++i) part *= 10;
  for (int i = 0; i < decimals; ++i) value *= 10;
  // The sign goes on the sum, not on the whole part, or "-0.50" would lose it: the whole part is 0
  // there.
  out = negative ? -(value + part) : value + part;
  return true;
}

// The century rule counts here, since the accepted years start at 1900, which has no 29 February,
// while 2000 has one.
bool LeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Needs a month from 1 to 12, as it indexes the table directly; ParseLocalTime tests the month
  // earlier in the same condition.
  return month == 2 && LeapYear(year) ? 29 : kDays[static_cast<size_t>(month - 1)];
}

// Takes digits from the front of `text`: at least `min_digits`, at most `max_digits`.
bool TakeNumber(std::string_view& text, size_t min_digits, size_t max_digits, int& out) {
  size_t n = 0;
  while (n < text.size() && n < max_digits && text[n] >= '0' && text[n] <= '9') ++n;
  // On failure neither `text` nor `out` has changed. Digits past `max_digits` stay in `text`, so
  // "20261-..." fails at the separator that should follow the year.
  if (n < min_digits) return false;
  int64_t value = 0;
  ParseDigits(text.substr(0, n), max_digits, value);
  out = static_cast<int>(value);
  text.remove_prefix(n);
  return true;
}

// Consumes only on a match, so callers can try one character after another, or test for an
// optional part.
bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// "2026-12-20T09:15:02" as written, and as spreadsheets save it: "2026-12-20 09:15:02",
// "2026/12/20 9:15:02", "2026/12/20 9:15" (the seconds 0).
std::optional<LocalTime> ParseLocalTime(std::string_view text) {
  LocalTime t;
  if (!TakeNumber(text, 4, 4, t.year) || text.empty()) return std::nullopt;
  // The first separator is remembered because the second must be the same: "2026-12/20" is
  // refused.
  const char date_separator = text.front();
  if (date_separator != '-' && date_separator != '/') return std::nullopt;
  text.remove_prefix(1);
  if (!TakeNumber(text, 1, 2, t.month) || !TakeChar(text, date_separator) ||
      !TakeNumber(text, 1, 2, t.day)) {
    return std::nullopt;
  }
  if (!TakeChar(text, 'T') && !TakeChar(text, ' ')) return std::nullopt;
  if (!TakeNumber(text, 1, 2, t.hour) || !TakeChar(text, ':') ||
      !TakeNumber(text, 2, 2, t.minute)) {
    return std::nullopt;
  }
  // Without a second colon the seconds keep their default 0; with one, two digits must follow.
  if (TakeChar(text, ':') && !TakeNumber(text, 2, 2, t.second)) return std::nullopt;
  if (!text.empty()) return std::nullopt;
  if (t.year < kYearMin || t.year > kYearMax || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > DaysInMonth(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 60) {
    return std::nullopt;
  }
  return t;
}

// For error messages: shows at most 40 bytes, with each byte outside printable ASCII as '?'. A cut
// through a multi-byte character therefore cannot leave broken UTF-8 in the message.
std::string Quoted(std::string_view text) {
  constexpr size_t kShown = 40;
  std::string shown(text.substr(0, kShown));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
  }
  return "\"" + shown + (text.size() > kShown ? "...\"" : "\"");
}

std::string FixedText(int64_t units, int decimals) {
  const bool negative = units < 0;
  // Negating as unsigned is defined even for the lowest int64_t, whose positive counterpart does
  // not fit the signed type.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(units) : units;
  uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  std::string fraction = std::to_string(magnitude % scale);
  // Restores the zeros that to_string drops: -5 with two decimals gives the fraction "5", padded
  // to "05", and the result "-0.05".
  fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), '0');
  return (negative ? "-" : "") + std::to_string(magnitude / scale) + "." + fraction;
}

// One row of a CSV file: its fields, unquoted, and its text as it stands in the file.
struct Record {
  std::vector<std::string> fields;
  // A view into the text given to TakeRecord, so it is valid only as long as that text is.
  std::string_view text;
  // A row of only separators and blanks counts as empty too, not just a bare line end.
  bool Empty() const {
    for (const std::string& f : fields) {
      if (!Trim(f).empty()) return false;
    }
    return true;
  }
};

// Takes the next row from the front of `text`. A field in double quotes may hold the
// separator, line ends and doubled quotes. False when a quote is never closed.
bool TakeRecord(std::string_view& text, char separator, Record& record) {
  // Starts with one empty field, so back() is valid throughout and even a blank line yields a
  // field.
  record.fields.assign(1, std::string());
  size_t i = 0;
  bool quoted = false;
  bool at_field_start = true;
  while (i < text.size()) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        record.fields.back() += '"';
        i += 2;
        continue;
      }
      if (c == '"') {
        quoted = false;
      } else {
        record.fields.back() += c;
      }
      ++i;
      continue;
    }
    // Reached only outside quotes, which is how a quoted field can span lines.
    if (c == '\n') break;
    if (c == separator) {
      record.fields.emplace_back();
      at_field_start = true;
      ++i;
      continue;
    }
    // A quote opens a quoted field only when nothing but blanks stands before it, and those blanks
    // are dropped. Anywhere else outside quotes it is an ordinary character.
    if (c == '"' && at_field_start && Trim(record.fields.back()).empty()) {
      record.fields.back().clear();
      quoted = true;
    } else if (!(c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') &&
               !(c == '\r' && i + 1 == text.size())) {
      // The CR of a CR LF pair, or one ending the text, is left out; a CR elsewhere is kept as
      // part of the field.
      record.fields.back() += c;
    }
    at_field_start = at_field_start && IsBlank(c);
    ++i;
  }
  record.text = text.substr(0, i);
  if (!record.text.empty() && record.text.back() == '\r') record.text.remove_suffix(1);
  // Steps over the LF as well. Each call on non-empty text takes at least one byte, which is what
  // ends ParseRun's loop.
  text.remove_prefix(i < text.size() ? i + 1 : i);
  return !quoted;
}

// The columns of a run, by the header's names.
struct Columns {
  std::optional<size_t> sample, time, seconds, celsius;
  size_t count = 0;  // the header's fields
  // Pre: time, seconds and celsius were all found, as ParseRun checks before its row loop. For the
  // header "sample,time,seconds,celsius" the result is 3 + 1 = 4.
  size_t Needed() const { return std::max({*time, *seconds, *celsius}) + 1; }
};

Columns FindColumns(const Record& header) {
  Columns columns;
  columns.count = header.fields.size();
  for (size_t i = 0; i < header.fields.size(); ++i) {
    const std::string_view name = Trim(header.fields[i]);
    std::optional<size_t>* column = name == "sample"    ? &columns.sample
                                    : name == "time"    ? &columns.time
                                    : name == "seconds" ? &columns.seconds
                                    : name == "celsius" ? &columns.celsius
                                                        : nullptr;
    // When a name appears twice the first column wins, and the later one is treated like a column
    // with an unknown name.
    if (column != nullptr && !column->has_value()) *column = i;
  }
  return columns;
}

// Reads one row of the run, the `index`th sample, after `previous` (null for the first):
// the row, or what is wrong with it.
platform::Result<RunRow> ReadRow(const Record& record, const Columns& columns, int index,
                                 const RunRow* previous) {
  using platform::Status;
  // A spreadsheet may leave out empty cells at the end of a row, or add empty ones.
  bool fits = record.fields.size() >= columns.Needed();
  for (size_t i = columns.count; fits && i < record.fields.size(); ++i) {
    fits = Trim(record.fields[i]).empty();
  }
  if (!fits) {
    return Status::Failure(std::to_string(record.fields.size()) +
                           " fields where the header names " + std::to_string(columns.count) +
                           ": " + Quoted(record.text));
  }
  auto field = [&](size_t column) -> std::string_view {
    return column < record.fields.size() ? Trim(record.fields[column]) : std::string_view();
  };
  int64_t sample = 0;
  if (columns.sample &&
      (!ParseDigits(field(*columns.sample), kSampleDigits, sample) || sample != index)) {
    return Status::Failure("the sample should be " + std::to_string(index) + ", not " +
                           Quoted(field(*columns.sample)));
  }
  RunRow row;
  const std::optional<LocalTime> time = ParseLocalTime(field(*columns.time));
  if (!time) {
    return Status::Failure("the time is not a date and time (YYYY-MM-DDTHH:MM:SS): " +
                           Quoted(field(*columns.time)));
  }
  row.time = *time;
  if (!ParseFixed(field(*columns.seconds), 1, kSecondsDigits, false, row.tenths)) {
    return Status::Failure("the seconds are not a number with one decimal: " +
                           Quoted(field(*columns.seconds)));
  }
  if (previous != nullptr && row.tenths < previous->tenths) {
    return Status::Failure("the seconds go back: " + Quoted(field(*columns.seconds)));
  }
  int64_t hundredths = 0;
  if (!ParseFixed(field(*columns.celsius), 2, kTemperatureDigits, true, hundredths)) {
    return Status::Failure("the celsius are not a temperature with two decimals: " +
                           Quoted(field(*columns.celsius)));
  }
  if (hundredths < kRunMinHundredths || hundredths > kRunMaxHundredths) {
    return Status::Failure("the celsius are impossible (below -273.15 or above 1000): " +
                           Quoted(field(*columns.celsius)));
  }
  row.hundredths = static_cast<int32_t>(hundredths);
  return row;
}

}  // namespace

LocalTime LocalTimeOf(std::time_t time) {
  std::tm tm{};
  // A time that cannot be converted gives the default LocalTime, the start of 1970.
  if (localtime_r(&time, &tm) == nullptr) return {};
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

LocalTime RowTimeOf(std::time_t time) {
  const LocalTime t = LocalTimeOf(time);
  if (t.year < kYearMin) return {kYearMin, 1, 1, 0, 0, 0};
  if (t.year > kYearMax) return {kYearMax, 12, 31, 23, 59, 59};
  return t;
}

std::time_t MomentOf(const LocalTime& time) {
  std::tm tm{};
  tm.tm_year = time.year - 1900;
  tm.tm_mon = time.month - 1;
  tm.tm_mday = time.day;
  tm.tm_hour = time.hour;
  tm.tm_min = time.minute;
  tm.tm_sec = time.second;
  // Lets mktime work out whether summer time applies; a fixed 0 or 1 could shift the result by an
  // hour for part of the year.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

std::string LocalTimeText(const LocalTime& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::string RunLine(int index, const RunRow& row) {
  return std::to_string(index) + "," + LocalTimeText(row.time) + "," + FixedText(row.tenths, 1) +
         "," + FixedText(row.hundredths, 2) + "\n";
}

platform::Result<std::vector<RunRow>> ParseRun(std::string_view text) {
  platform::Result<RunRead> read = ReadRun(text);
  if (!read.ok()) return read.status();
  return std::move(read->rows);
}

platform::Result<RunRead> ReadRun(std::string_view text) {
  RunRead read;
  std::vector<RunRow>& parsed = read.rows;
  int row_number = 0;
  auto fail = [&](std::string message) {
    return platform::Status::FailureAt(
        row_number, "row " + std::to_string(row_number) + ": " + std::move(message));
  };
  const bool marked = text.substr(0, kByteOrderMark.size()) == kByteOrderMark;
  if (marked) text.remove_prefix(kByteOrderMark.size());
  const bool ends_with_line_end = text.ends_with('\n');
  if (text.empty()) {
    row_number = 1;
    return fail("the file is empty");
  }
  // The separator is the one that makes a celsius column of the header: a spreadsheet
  // set up for decimal commas writes `;`.
  row_number = 1;
  char separator = ',';
  Record header;
  Columns columns;
  std::string_view rows = text;
  for (const char candidate : {';', ','}) {
    std::string_view after = text;
    if (!TakeRecord(after, candidate, header)) return fail("a quote is not closed");
    columns = FindColumns(header);
    separator = candidate;
    rows = after;
    if (columns.celsius) break;
  }
  for (const auto& [column, name] :
       {std::pair{&columns.celsius, "celsius"}, std::pair{&columns.time, "time"},
        std::pair{&columns.seconds, "seconds"}}) {
    if (!column->has_value()) {
      return fail(std::string("the header has no ") + name + " column: " + Quoted(header.text));
    }
  }
  // The file as the store writes it: no mark, the header as it is, LF line ends.
  const bool own_format =
      !marked && text.substr(0, kRunHeader.size() + 1) == std::string(kRunHeader) + "\n";
  int empty_row = 0;  // the first of the empty rows just read, or 0
  Record record;
  while (!rows.empty()) {
    ++row_number;
    const bool quote_closed = TakeRecord(rows, separator, record);
    // The last row of a file that does not end in a line end may be torn: the write of
    // it stopped part way (a full disk, a power cut). One that does not read is, and so is
    // any in a file as the store writes it, which ends every row with its LF.
    if (rows.empty() && !ends_with_line_end && !record.Empty()) {
      const int index = static_cast<int>(parsed.size());
      if (!quote_closed || own_format ||
          !ReadRow(record, columns, index, parsed.empty() ? nullptr : &parsed.back()).ok()) {
        read.torn_row = row_number;
        break;
      }
    }
    if (!quote_closed) return fail("a quote is not closed");
    if (record.Empty()) {
      if (empty_row == 0) empty_row = row_number;
      continue;
    }
    if (empty_row != 0) {
      row_number = empty_row;
      return fail("the row is empty");
    }
    const int index = static_cast<int>(parsed.size());
    if (index >= kRunMaxRows) {
      return fail("more than " + std::to_string(kRunMaxRows) + " samples");
    }
    platform::Result<RunRow> row =
        ReadRow(record, columns, index, parsed.empty() ? nullptr : &parsed.back());
    if (!row.ok()) return fail(row.error());
    parsed.push_back(*row);
  }
  if (parsed.empty()) {
    row_number = 2;
    return fail("no samples");
  }
  return read;
}

}  // namespace records
