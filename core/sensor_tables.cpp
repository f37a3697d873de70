// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/sensor_tables.h"

#include <cstddef>
#include <optional>
#include <string>

#include "core/core_texts.h"
#include "core/data_files.h"
#include "core/error_trap.h"
#include "machine/sjis.h"

namespace core {

namespace {

// Degrees for the sensor bytes 0..255, sixteen bytes a row.
// clang-format off
constexpr SensorTable kLiquidTable = {
     -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,  -38,  -36,  -35,  -34,  -33,  -32,  -32,  -30,
     -30,  -29,  -28,  -27,  -26,  -25,  -24,  -22,  -22,  -21,  -20,  -19,  -18,  -17,  -16,  -15,
     -14,  -14,  -13,  -12,  -12,  -12,  -11,  -10,  -10,  -10,   -9,   -8,   -8,   -8,   -7,   -6,
      -6,   -6,   -5,   -4,   -4,   -4,   -3,   -2,   -2,   -2,   -1,    0,    0,    0,    1,    2,
       2,    2,    3,    4,    4,    4,    5,    6,    6,    6,    7,    8,    8,    8,    9,   10,
      10,   10,   11,   12,   12,   12,   13,   14,   14,   14,   15,   16,   16,   16,   17,   18,
      18,   18,   19,   20,   20,   20,   21,   22,   22,   22,   23,   24,   24,   24,   25,   26,
      26,   26,   27,   28,   28,   28,   28,   29,   29,   30,   30,   30,   30,   30,   31,   32,
      32,   32,   32,   32,   33,   34,   34,   34,   35,   36,   36,   36,   37,   38,   38,   38,
      39,   40,   40,   40,   41,   42,   42,   42,   43,   44,   44,   44,   45,   46,   46,   46,
      47,   48,   48,   48,   49,   50,   50,   50,   51,   52,   52,   52,   53,   54,   54,   54,
      55,   56,   56,   56,   57,   58,   58,   58,   59,   60,   60,   60,   61,   62,   62,   62,
      63,   64,   64,   65,   66,   67,   68,   69,   70,   71,   72,   73,   74,   75,   76,   77,
      78,   79,   80,   81,   82,   83,   84,   85,   86,   87,   88,   89,   90,   91,   92,   93,
      94,   95,   96,   97,   98,   99,  100,  101,  102,  103,  104,  105,  106,  107,  108,  109,
     110,  112,  114,  116,  118,  120,  120,  120,  120,  120,  120,  120,  120,  120,  120,  120,
};

constexpr SensorTable kAirTable = {
     -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,  -38,  -36,  -35,  -34,  -33,  -32,  -31,  -30,
     -30,  -29,  -28,  -27,  -26,  -25,  -24,  -23,  -22,  -21,  -20,  -19,  -18,  -17,  -16,  -15,
     -14,  -13,  -12,  -12,  -12,  -11,  -10,  -10,  -10,   -9,   -8,   -8,   -8,   -7,   -6,   -6,
      -6,   -5,   -4,   -4,   -4,   -3,   -2,   -2,   -2,   -1,    0,    0,    0,    1,    2,    2,
       2,    3,    4,    4,    4,    5,    6,    6,    6,    7,    7,    8,    8,    8,    9,   10,
      10,   10,   11,   11,   12,   12,   12,   13,   14,   14,   14,   15,   15,   16,   16,   16,
      17,   18,   18,   18,   19,   20,   20,   20,   21,   22,   22,   22,   23,   24,   24,   24,
      25,   26,   26,   26,   27,   28,   28,   28,   29,   30,   30,   30,   31,   31,   32,   32,
      32,   33,   33,   34,   34,   34,   35,   36,   36,   36,   37,   38,   38,   38,   39,   40,
      40,   40,   41,   42,   42,   42,   43,   44,   44,   44,   45,   46,   46,   46,   47,   48,
      48,   48,   49,   50,   50,   50,   51,   52,   52,   53,   54,   54,   54,   55,   56,   56,
      57,   58,   58,   58,   59,   60,   60,   62,   62,   62,   63,   64,   64,   65,   66,   66,
      68,   68,   69,   70,   70,   71,   72,   73,   74,   74,   75,   76,   77,   78,   79,   80,
      81,   82,   83,   84,   85,   86,   87,   88,   89,   90,   91,   92,   93,   94,   95,   96,
      97,   98,   99,  100,  101,  102,  103,  104,  105,  106,  107,  108,  109,  110,  112,  114,
     116,  118,  120,  120,  120,  120,  120,  120,  120,  120,  120,  120,  120,  120,  120,  120,
};
// clang-format on

}  // namespace

const SensorTable& BuiltInLiquidTable() {
  return kLiquidTable;
}
const SensorTable& BuiltInAirTable() {
  return kAirTable;
}

void LoadBuiltInTables(State& state) {
  state.LiquidTable = kLiquidTable;
  state.AirTable = kAirTable;
}

void SelectSensorTable(State& state) {
  state.ActiveTable = state.SensorKind == -1 ? state.AirTable : state.LiquidTable;
}

namespace {

// The sensor-table file format as this reader takes it:
// - The content ends at the first byte 26 (Ctrl-Z), or at the end of the file.
// - Line 1 runs to the first CR and is ignored; an LF right after that CR belongs to the
//   line end. A content without any CR is all line 1.
// - Then each value is one field. Spaces before it are skipped; the field runs up to the
//   next comma, space or CR (a bare LF is an ordinary byte of the field). After the field,
//   spaces are skipped and then one comma, or one CR with the LF right after it, belongs
//   to the same separator: "1 ,2" and "1 \r\n2" are two values, as "1,2" is.
// - A field that begins with a number (an optional sign, digits, an optional point and
//   fraction digits; at least one digit in all) reads as that number, and the rest of the
//   field is ignored: "12abc" reads 12, "1e5" reads 1. A field that is empty or begins
//   otherwise reads 0: two commas in a row, a comma before a line end, an empty line,
//   "abc", "+", ".".
// - A read that finds only spaces before the end of the content fails: a comma at the
//   very end stands after the last value, it does not add one.
// - The number is rounded to the nearest integer, halves to the even one, exactly on its
//   decimal digits; a result outside -32768..32767 fails.

struct ValueRead {
  int16_t error = 0;  // 0, platform::kInputPastEnd or platform::kNumberOverflow
  int16_t value = 0;
};

using machine::IsDigit;

ValueRead FieldValue(std::string_view field) {
  std::size_t i = 0;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  bool any_digit = false;
  int64_t whole = 0;  // stops growing at 10^6 and above, which is out of range anyway
  for (; i < field.size() && IsDigit(field[i]); ++i) {
    any_digit = true;
    if (whole < 1'000'000) whole = whole * 10 + (field[i] - '0');
  }
  int first_fraction_digit = 0;
  bool rest_nonzero = false;
  if (i < field.size() && field[i] == '.') {
    ++i;
    if (i < field.size() && IsDigit(field[i])) {
      any_digit = true;
      first_fraction_digit = field[i++] - '0';
    }
    for (; i < field.size() && IsDigit(field[i]); ++i) rest_nonzero |= field[i] != '0';
  }
  if (!any_digit) return {};
  // Halves go to the even neighbour.
  if (first_fraction_digit > 5 || (first_fraction_digit == 5 && (rest_nonzero || whole % 2 == 1))) {
    ++whole;
  }
  const int64_t value = negative ? -whole : whole;
  if (value < INT16_MIN || value > INT16_MAX) return {platform::kNumberOverflow, 0};
  return {0, static_cast<int16_t>(value)};
}

class TableText {
 public:
  explicit TableText(std::string_view content)
      : text_(content.substr(0, content.find(kEndOfContent))) {}

  // Passes over one whole line; false at the end of the content.
  bool SkipLine() {
    if (pos_ >= text_.size()) return false;
    const std::size_t cr = text_.find('\r', pos_);
    pos_ = cr == std::string_view::npos ? text_.size() : cr + 1;
    if (cr != std::string_view::npos) ++line_;
    SkipLf();
    return true;
  }

  ValueRead NextValue() {
    SkipSpaces();
    if (pos_ >= text_.size()) return {platform::kInputPastEnd, 0};
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != ' ' && text_[pos_] != '\r') {
      ++pos_;
    }
    field_ = text_.substr(start, pos_ - start);
    field_line_ = line_;
    const ValueRead read = FieldValue(field_);
    SkipSpaces();
    if (pos_ < text_.size() && text_[pos_] == ',') {
      ++pos_;
    } else if (pos_ < text_.size() && text_[pos_] == '\r') {
      ++pos_;
      ++line_;
      SkipLf();
    }
    return read;
  }
  // The field of the last value read, and its line.
  std::string_view Field() const { return field_; }
  std::size_t FieldLine() const { return field_line_; }

 private:
  void SkipSpaces() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  void SkipLf() {
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::string_view field_;
  std::size_t field_line_ = 0;
};

// A field that is a plain number: an optional sign, digits, an optional point and fraction
// digits, at least one digit in all, and nothing after it.
bool PlainNumber(std::string_view field) {
  std::size_t i = 0;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
  bool digits = false;
  for (; i < field.size() && IsDigit(field[i]); ++i) digits = true;
  if (i < field.size() && field[i] == '.') {
    for (++i; i < field.size() && IsDigit(field[i]); ++i) digits = true;
  }
  return digits && i == field.size();
}

}  // namespace

int16_t ReadTableValues(std::string_view content, SensorTable& table) {
  TableReport report;
  return ReadTableValues(content, table, report);
}

int16_t ReadTableValues(std::string_view content, SensorTable& table, TableReport& report) {
  report = TableReport{};
  TableText text(content);
  int16_t error = text.SkipLine() ? 0 : platform::kInputPastEnd;
  for (int16_t& element : table) {
    const ValueRead read = text.NextValue();
    if (read.error != platform::kInputPastEnd) ++report.values_read;
    if (read.error == 0 && !PlainNumber(text.Field())) {
      if (report.odd_values++ == 0) {
        report.first_odd_line = text.FieldLine();
        report.first_odd_field = std::string(text.Field());
        report.first_odd_read = read.value;
      }
    }
    if (read.error != 0) {
      error = read.error;
    } else {
      element = read.value;
    }
  }
  return error;
}

void ReadSensorFiles(State& state, machine::LinePrinter& printer,
                     messages::Diagnostics& diagnostics, const DataFolders& folders) {
  ErrorTrap trap(state);
  struct SensorFile {
    DataFile file;
    SensorTable State::*table;
    std::string CoreTexts::*reading_line;
  };
  static constexpr SensorFile kFiles[] = {
      {{"EKION.CSV", "liquid sensor table", "using the built-in table"},
       &State::LiquidTable,
       &CoreTexts::reading_liquid},
      {{"KION.CSV", "air sensor table", "using the built-in table"},
       &State::AirTable,
       &CoreTexts::reading_air},
  };
  for (const SensorFile& file : kFiles) {
    state.ErrorCode = 0;
    const std::optional<DataFileContent> content =
        ReadDataFile(trap, diagnostics, folders, file.file);
    if (!content) continue;
    printer.PrintLine(Texts().*file.reading_line);
    TableReport report;
    trap.Record(ReadTableValues(content->bytes, state.*file.table, report));
    if (state.ErrorCode != 0) printer.PrintLine(Texts().not_enough_data);
    const std::string name = content->path.filename().string();
    if (report.odd_values > 0) {
      diagnostics.Tell(messages::says::kTableOddValues,
                       {name, content->path.string(), std::to_string(report.first_odd_line),
                        machine::SjisToUtf8(report.first_odd_field),
                        std::to_string(report.first_odd_read), std::to_string(report.odd_values)});
    }
    if (report.values_read < kTableSize) {
      diagnostics.Tell(messages::says::kTableShort,
                       {name, content->path.string(), std::to_string(report.values_read)});
    }
  }
}

}  // namespace core
