#include "records/run_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "records/unique_name.h"

namespace records {
namespace {

std::string ErrnoText(int error) {
  return std::strerror(error);
}

// Digits only, at least one; `max_digits` bounds the value.
bool ParseDigits(std::string_view text, size_t max_digits, int64_t& out) {
  if (text.empty() || text.size() > max_digits) return false;
  out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

// "12", "12.5", "-3.25": a decimal with at most `decimals` places, as a whole number of
// units of the last place.
bool ParseFixed(std::string_view text, int decimals, bool allow_negative, int64_t& out) {
  bool negative = false;
  if (allow_negative && !text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  std::string_view whole = text, fraction;
  if (const size_t dot = text.find('.'); dot != std::string_view::npos) {
    whole = text.substr(0, dot);
    fraction = text.substr(dot + 1);
    if (fraction.empty() || fraction.size() > static_cast<size_t>(decimals)) return false;
  }
  int64_t value = 0, part = 0;
  if (!ParseDigits(whole, 9, value)) return false;
  if (!fraction.empty() && !ParseDigits(fraction, 2, part)) return false;
  for (size_t i = fraction.size(); i < static_cast<size_t>(decimals); ++i) part *= 10;
  for (int i = 0; i < decimals; ++i) value *= 10;
  out = negative ? -(value + part) : value + part;
  return true;
}

// "2026-12-20T09:15:02" as a local time.
std::optional<std::time_t> ParseLocalTime(std::string_view text) {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ParseDigits(text.substr(0, 4), 4, year) || !ParseDigits(text.substr(5, 2), 2, month) ||
      !ParseDigits(text.substr(8, 2), 2, day) || !ParseDigits(text.substr(11, 2), 2, hour) ||
      !ParseDigits(text.substr(14, 2), 2, minute) || !ParseDigits(text.substr(17, 2), 2, second)) {
    return std::nullopt;
  }
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
      second > 60) {
    return std::nullopt;
  }
  std::tm tm{};
  tm.tm_year = static_cast<int>(year - 1900);
  tm.tm_mon = static_cast<int>(month - 1);
  tm.tm_mday = static_cast<int>(day);
  tm.tm_hour = static_cast<int>(hour);
  tm.tm_min = static_cast<int>(minute);
  tm.tm_sec = static_cast<int>(second);
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  // mktime moves a 31st of a shorter month into the next: such a date is no date.
  if (t == static_cast<std::time_t>(-1) || tm.tm_mday != day) return std::nullopt;
  return t;
}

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
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(units) : units;
  uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  std::string fraction = std::to_string(magnitude % scale);
  fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), '0');
  return (negative ? "-" : "") + std::to_string(magnitude / scale) + "." + fraction;
}

// Writes all of `bytes`, going on after a signal.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

}  // namespace

std::string LocalTimeText(std::time_t time) {
  std::tm tm{};
  if (localtime_r(&time, &tm) == nullptr) return "";
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm) == 0) return "";
  return text;
}

std::string RunLine(int index, const RunRow& row) {
  return std::to_string(index) + "," + LocalTimeText(row.time) + "," + FixedText(row.tenths, 1) +
         "," + FixedText(row.hundredths, 2) + "\n";
}

RunParseResult ParseRun(std::string_view text) {
  RunParseResult result;
  int row_number = 0;
  auto fail = [&](std::string message) {
    result.rows.clear();
    result.error_row = row_number;
    result.status =
        platform::Status::Failure("row " + std::to_string(row_number) + ": " + std::move(message));
    return result;
  };
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  while (!text.empty()) {
    ++row_number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (row_number == 1) {
      if (line != kRunHeader) {
        return fail("the header is not " + std::string(kRunHeader) + " but " + Quoted(line));
      }
      continue;
    }
    const int index = row_number - 2;
    if (index >= kRunMaxRows) {
      return fail("more than " + std::to_string(kRunMaxRows) + " samples");
    }
    std::string_view fields[4];
    size_t count = 0;
    for (std::string_view rest = line;; ++count) {
      const size_t comma = rest.find(',');
      if (count < 4) fields[count] = rest.substr(0, comma);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    if (count + 1 != 4) {
      return fail("4 fields expected, not " + std::to_string(count + 1) + ": " + Quoted(line));
    }
    int64_t sample = 0;
    if (!ParseDigits(fields[0], 6, sample) || sample != index) {
      return fail("the sample should be " + std::to_string(index) + ", not " + Quoted(fields[0]));
    }
    RunRow row;
    const std::optional<std::time_t> time = ParseLocalTime(fields[1]);
    if (!time) return fail("the time is not YYYY-MM-DDTHH:MM:SS: " + Quoted(fields[1]));
    row.time = *time;
    if (!ParseFixed(fields[2], 1, false, row.tenths)) {
      return fail("the seconds are not a number with one decimal: " + Quoted(fields[2]));
    }
    if (!result.rows.empty() && row.tenths < result.rows.back().tenths) {
      return fail("the seconds go back: " + Quoted(fields[2]));
    }
    int64_t hundredths = 0;
    // Four whole digits at most: far beyond any sensor, well within the float of the series.
    if (!ParseFixed(fields[3], 2, true, hundredths) || hundredths > 999999 ||
        hundredths < -999999) {
      return fail("the celsius are not a temperature with two decimals: " + Quoted(fields[3]));
    }
    row.hundredths = static_cast<int32_t>(hundredths);
    result.rows.push_back(row);
  }
  if (row_number == 0) {
    row_number = 1;
    return fail("the file is empty");
  }
  if (result.rows.empty()) {
    ++row_number;
    return fail("no samples");
  }
  return result;
}

std::optional<std::filesystem::path> DefaultRunsFolder(const char* xdg_data_home,
                                                       const char* home) {
  if (xdg_data_home != nullptr && xdg_data_home[0] == '/') {
    return std::filesystem::path(xdg_data_home) / "ondokei" / "runs";
  }
  if (home != nullptr && home[0] != '\0') {
    return std::filesystem::path(home) / ".local" / "share" / "ondokei" / "runs";
  }
  return std::nullopt;
}

RunStore::RunStore(std::filesystem::path folder, platform::Diagnostics& diagnostics)
    : folder_(std::move(folder)), diagnostics_(diagnostics) {}

RunStore::~RunStore() {
  CloseFile();
}

void RunStore::Record(int index, platform::Nanos now, std::time_t time, int32_t hundredths) {
  assert(index == static_cast<int>(rows_.size()));
  (void)index;
  RunRow row;
  row.time = time;
  row.hundredths = hundredths;
  if (!origin_known_) {
    // The first sample of the run, or the first after a loaded run: that one goes on by the
    // local time that passed since the last loaded row, never back.
    int64_t tenths = 0;
    if (!rows_.empty()) {
      const RunRow& last = rows_.back();
      tenths = last.tenths + (time > last.time ? static_cast<int64_t>(time - last.time) * 10 : 0);
    }
    origin_ = now - tenths * (100 * platform::kNanosPerMilli);
    origin_known_ = true;
  }
  const platform::Nanos tenth = 100 * platform::kNanosPerMilli;
  row.tenths = now >= origin_ ? (now - origin_ + tenth / 2) / tenth : 0;
  if (!rows_.empty() && row.tenths < rows_.back().tenths) row.tenths = rows_.back().tenths;
  rows_.push_back(row);
  if (Keeping()) Save();
}

void RunStore::EndRun() {
  ContinueRun({});
}

void RunStore::ContinueRun(std::vector<RunRow> rows) {
  CloseFile();
  rows_ = std::move(rows);
  origin_known_ = false;
  // A failure belonged to the run that ended; the next file tries afresh.
  if (!error_.empty()) error_.clear();
}

void RunStore::CloseFile() {
  if (fd_ >= 0 && ::close(fd_) != 0 && error_.empty()) {
    diagnostics_.Say("cannot finish the run's file " + path_.string() + ": " + ErrnoText(errno));
  }
  // A file that never got a whole line (the disk was full from the start) is not a run.
  if (fd_ >= 0 && saved_bytes_ == 0 && ::unlink(path_.c_str()) != 0 && errno != ENOENT) {
    diagnostics_.Say("cannot remove the empty file " + path_.string() + ": " + ErrnoText(errno));
  }
  fd_ = -1;
  path_.clear();
  saved_rows_ = 0;
  saved_bytes_ = 0;
  header_saved_ = false;
}

void RunStore::SetError(std::string error) {
  if (error == error_) return;
  error_ = std::move(error);
  if (!error_.empty()) diagnostics_.Say(error_ + "; the run goes on in memory");
}

platform::Status RunStore::OpenNewFile() {
  using platform::Status;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    return Status::Failure("cannot save the run in " + folder_.string() + ": " + ec.message(),
                           ec.value());
  }
  std::tm tm{};
  char stem[32];
  if (localtime_r(&rows_.front().time, &tm) == nullptr ||
      std::strftime(stem, sizeof stem, "%Y%m%d-%H%M%S", &tm) == 0) {
    return Status::Failure("cannot name the run's file: the time cannot be shown");
  }
  platform::Result<std::string> placed =
      PlaceUnderNewName((folder_ / stem).string(), ".csv", [this](const std::string& name) {
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        return fd_ >= 0 ? 0 : errno;
      });
  if (!placed.ok()) {
    const int error = placed.status().error_number;
    if (error == EEXIST) {
      return Status::Failure("cannot save the run in " + folder_.string() + ": every name for " +
                             stem + " is taken");
    }
    return Status::Failure("cannot save the run as " + placed.error(), error);
  }
  path_ = std::move(*placed);
  if (error_.empty()) diagnostics_.Say("the run is saved in " + path_.string());
  return Status::Ok();
}

void RunStore::Save() {
  if (fd_ < 0) {
    platform::Status opened = OpenNewFile();
    if (!opened.ok()) {
      SetError(std::move(opened.error));
      return;
    }
  }
  std::string bytes = header_saved_ ? "" : std::string(kRunHeader) + "\n";
  for (size_t i = saved_rows_; i < rows_.size(); ++i) {
    bytes += RunLine(static_cast<int>(i), rows_[i]);
  }
  // A write that failed before may have left a part of a line: it goes first.
  int failure = 0;
  struct stat info {};
  if (::ftruncate(fd_, saved_bytes_) != 0 || ::lseek(fd_, saved_bytes_, SEEK_SET) < 0) {
    failure = errno;
  } else {
    failure = WriteAll(fd_, bytes);
  }
  if (failure == 0 && ::fdatasync(fd_) != 0) failure = errno;
  if (failure != 0) {
    SetError("cannot save the run in " + path_.string() + ": " + ErrnoText(failure));
    return;
  }
  if (::fstat(fd_, &info) != 0) {
    SetError("cannot save the run in " + path_.string() + ": " + ErrnoText(errno));
    return;
  }
  if (info.st_nlink == 0) {
    // The file (or its folder) was removed: the next sample makes it anew, whole.
    SetError("the run's file " + path_.string() + " was removed");
    CloseFile();
    return;
  }
  header_saved_ = true;
  saved_rows_ = rows_.size();
  saved_bytes_ += static_cast<int64_t>(bytes.size());
  if (!error_.empty()) {
    error_.clear();
    diagnostics_.Say("the run is saved again, in " + path_.string());
  }
}

}  // namespace records
