#include "records/run_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "records/unique_name.h"

namespace records {
namespace {

std::string ErrnoText(int error) {
  return std::strerror(error);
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

// "20261220-091502".
std::string FileStem(const LocalTime& t) {
  char stem[48];
  std::snprintf(stem, sizeof stem, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return stem;
}

}  // namespace

int64_t TenthsAfter(const RunRow& last, std::time_t time) {
  const std::time_t then = MomentOf(last.time);
  const int64_t passed = time > then ? static_cast<int64_t>(time - then) : 0;
  if (passed > (kRunMaxTenths - last.tenths) / 10) return kRunMaxTenths;
  return last.tenths + passed * 10;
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
  row.time = LocalTimeOf(time);
  row.hundredths = hundredths;
  if (!origin_known_) {
    // The first sample of the run, or the first after a loaded run: that one goes on by the
    // local time that passed since the last loaded row, never back.
    origin_ = now;
    origin_tenths_ = rows_.empty() ? 0 : TenthsAfter(rows_.back(), time);
    origin_known_ = true;
  }
  const platform::Nanos tenth = 100 * platform::kNanosPerMilli;
  const int64_t since = now >= origin_ ? (now - origin_ + tenth / 2) / tenth : 0;
  row.tenths = since > kRunMaxTenths - origin_tenths_ ? kRunMaxTenths : origin_tenths_ + since;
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
  if (!error_.empty()) diagnostics_.Tell(platform::says::kSaveFailed, {error_});
}

platform::Status RunStore::OpenNewFile() {
  using platform::Status;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    return Status::Failure("cannot save the run in " + folder_.string() + ": " + ec.message(),
                           ec.value());
  }
  const std::string stem = FileStem(rows_.front().time);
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
  if (error_.empty()) diagnostics_.Tell(platform::says::kRunSavedIn, {path_.string()});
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
    diagnostics_.Tell(platform::says::kSavedAgain, {path_.string()});
  }
}

}  // namespace records
