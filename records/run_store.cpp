// SPDX-License-Identifier: GPL-2.0-or-later
#include "records/run_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
  row.time = RowTimeOf(time);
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
  loaded_rows_ = rows_.size();
  origin_known_ = false;
  // A failure belonged to the run that ended; the next file tries afresh.
  if (!error_.empty()) error_.clear();
}

bool RunStore::ContinueInFile(std::vector<RunRow> rows, const std::filesystem::path& file) {
  ContinueRun(std::move(rows));
  if (!Keeping() || rows_.empty() ||
      file.parent_path().lexically_normal() != folder_.lexically_normal() || !FindFolder().ok()) {
    return false;
  }
  const std::string name = file.filename().string();
  platform::UniqueFd fd(
      ::openat(folder_fd_.Get(), name.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.Valid()) return false;
  // Appended to, the file must read back as the whole run: only what this store writes.
  std::string expected = std::string(kRunHeader) + "\n";
  for (size_t i = 0; i < rows_.size(); ++i) expected += RunLine(static_cast<int>(i), rows_[i]);
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size != static_cast<off_t>(expected.size())) {
    return false;
  }
  std::string text(expected.size(), '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n =
        ::pread(fd.Get(), text.data() + got, text.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  if (text != expected) return false;
  file_fd_ = std::move(fd);
  name_ = name;
  path_ = folder_ / name_;
  saved_rows_ = rows_.size();
  saved_bytes_ = written_bytes_ = static_cast<int64_t>(expected.size());
  return true;
}

int RunStore::UnsavedSamples() const {
  const size_t on_disk = std::min(std::max(saved_rows_, loaded_rows_), rows_.size());
  return static_cast<int>(rows_.size() - on_disk);
}

bool RunStore::FileAsWritten() const {
  struct stat open_file {};
  struct stat at_name {};
  return ::fstat(file_fd_.Get(), &open_file) == 0 && open_file.st_nlink > 0 &&
         open_file.st_size == written_bytes_ &&
         ::fstatat(folder_fd_.Get(), name_.c_str(), &at_name, AT_SYMLINK_NOFOLLOW) == 0 &&
         at_name.st_dev == open_file.st_dev && at_name.st_ino == open_file.st_ino;
}

void RunStore::CloseFile() {
  if (file_fd_.Valid() && saved_bytes_ == 0 && FileAsWritten() &&
      ::unlinkat(folder_fd_.Get(), name_.c_str(), 0) != 0 && errno != ENOENT) {
    // A file that never got a whole line (the disk was full from the start) is not a run.
    diagnostics_.Say("cannot remove the empty file " + path_.string() + ": " + ErrnoText(errno));
  }
  file_fd_.Reset();
  name_.clear();
  path_.clear();
  saved_rows_ = 0;
  saved_bytes_ = 0;
  written_bytes_ = 0;
}

void RunStore::SetError(std::string error) {
  if (error == error_) return;
  error_ = std::move(error);
  if (!error_.empty()) diagnostics_.Tell(platform::says::kSaveFailed, {error_});
}

platform::Status RunStore::FindFolder() {
  using platform::Status;
  if (folder_fd_.Valid()) {
    struct stat opened {};
    struct stat at_path {};
    if (::fstat(folder_fd_.Get(), &opened) == 0 && opened.st_nlink > 0 &&
        ::stat(folder_.c_str(), &at_path) == 0 && at_path.st_dev == opened.st_dev &&
        at_path.st_ino == opened.st_ino) {
      return Status::Ok();
    }
    // Gone: what was written stays where it is, and the run starts over in the folder that
    // the path leads to once there is one.
    CloseFile();
    folder_fd_.Reset();
  }
  if (!folder_made_) {
    folder_made_ = true;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    struct stat link {};
    folder_was_link_ = ::lstat(folder_.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  }
  // A folder that was not reached through a symbolic link is not followed into one later.
  const int no_link = folder_was_link_ ? 0 : O_NOFOLLOW;
  platform::UniqueFd fd(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | no_link));
  if (!fd.Valid()) {
    const int error = errno;
    return Status::Failure("cannot save the run in " + folder_.string() + ": " + ErrnoText(error),
                           error);
  }
  folder_fd_ = std::move(fd);
  return Status::Ok();
}

platform::Status RunStore::OpenNewFile() {
  using platform::Status;
  const std::string stem = FileStem(rows_.front().time);
  platform::Result<std::string> placed =
      PlaceUnderNewName(stem, ".csv", [this](const std::string& name) {
        file_fd_.Reset(::openat(folder_fd_.Get(), name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC,
                                0644));
        return file_fd_.Valid() ? 0 : errno;
      });
  if (!placed.ok()) {
    const int error = placed.status().error_number;
    if (error == EEXIST) {
      return Status::Failure("cannot save the run in " + folder_.string() + ": every name for " +
                             stem + " is taken");
    }
    return Status::Failure("cannot save the run as " + (folder_ / placed.error()).string(), error);
  }
  name_ = std::move(*placed);
  path_ = folder_ / name_;
  if (!changed_file_.empty()) {
    diagnostics_.Tell(platform::says::kRunFileChanged, {changed_file_.string(), path_.string()});
    changed_file_.clear();
  } else if (error_.empty()) {
    diagnostics_.Tell(platform::says::kRunSavedIn, {path_.string()});
  }
  return Status::Ok();
}

void RunStore::Save() {
  if (platform::Status found = FindFolder(); !found.ok()) {
    SetError(std::move(found.error));
    return;
  }
  if (file_fd_.Valid() && !FileAsWritten()) {
    changed_file_ = path_;
    CloseFile();  // removes nothing: the file is no longer as written
  }
  if (!file_fd_.Valid()) {
    if (platform::Status opened = OpenNewFile(); !opened.ok()) {
      SetError(std::move(opened.error));
      return;
    }
  }
  std::string bytes = saved_bytes_ == 0 ? std::string(kRunHeader) + "\n" : "";
  for (size_t i = saved_rows_; i < rows_.size(); ++i) {
    bytes += RunLine(static_cast<int>(i), rows_[i]);
  }
  // A write that failed before may have left a part of a line: it goes first. The file only
  // ever gets shorter here, and each write goes to its end, so no gap is ever filled with
  // zero bytes.
  int failure = 0;
  if (written_bytes_ > saved_bytes_) {
    if (::ftruncate(file_fd_.Get(), saved_bytes_) != 0) {
      failure = errno;
    } else {
      written_bytes_ = saved_bytes_;
    }
  }
  std::string_view rest = bytes;
  while (failure == 0 && !rest.empty()) {
    const ssize_t n = ::write(file_fd_.Get(), rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = errno;
      break;
    }
    written_bytes_ += n;
    rest.remove_prefix(static_cast<size_t>(n));
  }
  if (failure == 0 && ::fdatasync(file_fd_.Get()) != 0) failure = errno;
  if (failure != 0) {
    SetError("cannot save the run in " + path_.string() + ": " + ErrnoText(failure));
    return;
  }
  saved_rows_ = rows_.size();
  saved_bytes_ = written_bytes_;
  if (!error_.empty()) {
    error_.clear();
    diagnostics_.Tell(platform::says::kSavedAgain, {path_.string()});
  }
}

}  // namespace records
