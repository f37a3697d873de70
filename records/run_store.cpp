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
#include <memory>
#include <system_error>

#include "records/unique_name.h"

namespace records {
namespace {

// The most a torn last row can hold: less than one whole row.
constexpr size_t kMaxTornTail = 128;

std::string ErrnoText(int error) {
  return std::strerror(error);
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// "20261220-091502".
std::string FileStem(const LocalTime& t) {
  std::string name = RunName(t);
  return name.substr(0, name.size() - 4);
}

}  // namespace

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

RunStore::RunStore(std::filesystem::path folder, messages::Diagnostics& diagnostics)
    : folder_(std::move(folder)), diagnostics_(diagnostics) {}

RunStore::~RunStore() {
  CloseFile();
}

void RunStore::Record(int index, platform::Nanos now, std::time_t time, int32_t hundredths) {
  assert(index == static_cast<int>(rows_.size()));
  (void)index;
  Append(clock_.Row(now, time, hundredths, rows_.empty() ? nullptr : &rows_.back()));
}

void RunStore::Append(const RunRow& row) {
  rows_.push_back(row);
  if (Keeping()) Save();
}

void RunStore::OnRunEvent(const RunEvent& event) {
  switch (event.kind) {
    case RunEvent::Kind::kSample:
      assert(event.index == static_cast<int>(rows_.size()));
      Append(event.row);
      break;
    case RunEvent::Kind::kReset:
      EndRun();
      break;
    case RunEvent::Kind::kContinued:
      if (event.same_file.empty()) {
        ContinueRun({event.rows.begin(), event.rows.end()});
      } else {
        (void)ContinueInFile({event.rows.begin(), event.rows.end()}, event.same_file);
      }
      break;
    case RunEvent::Kind::kStarted:
    case RunEvent::Kind::kEnded:
      break;  // the file is made at the first sample, and closed with the store
  }
}

void RunStore::EndRun() {
  ContinueRun({});
}

void RunStore::ContinueRun(std::vector<RunRow> rows) {
  CloseFile();
  rows_ = std::move(rows);
  loaded_rows_ = rows_.size();
  clock_.Restart();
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
  // A row the program was writing when it ended (a crash, a power cut) may follow, torn:
  // it is cut off, as the store cuts the part of a row a failed write left.
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size < static_cast<off_t>(expected.size()) ||
      info.st_size > static_cast<off_t>(expected.size() + kMaxTornTail)) {
    return false;
  }
  std::string text(static_cast<size_t>(info.st_size), '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n =
        ::pread(fd.Get(), text.data() + got, text.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  if (text.compare(0, expected.size(), expected) != 0 ||
      text.find('\n', expected.size()) != std::string::npos) {
    return false;
  }
  if (text.size() > expected.size() &&
      ::ftruncate(fd.Get(), static_cast<off_t>(expected.size())) != 0) {
    return false;
  }
  file_fd_ = std::move(fd);
  name_ = name;
  path_ = folder_ / name_;
  saved_rows_ = rows_.size();
  saved_bytes_ = written_bytes_ = static_cast<int64_t>(expected.size());
  NoteWritten();
  return true;
}

int RunStore::UnsavedSamples() const {
  const size_t on_disk = std::min(std::max(saved_rows_, loaded_rows_), rows_.size());
  return static_cast<int>(rows_.size() - on_disk);
}

bool RunStore::FileAsWritten() {
  struct stat open_file {};
  struct stat at_name {};
  if (::fstat(file_fd_.Get(), &open_file) != 0 || open_file.st_nlink == 0 ||
      open_file.st_size != written_bytes_ ||
      ::fstatat(folder_fd_.Get(), name_.c_str(), &at_name, AT_SYMLINK_NOFOLLOW) != 0 ||
      at_name.st_dev != open_file.st_dev || at_name.st_ino != open_file.st_ino) {
    return false;
  }
  if (SameTime(open_file.st_ctim, written_ctime_)) return true;
  // Changed since the store last wrote it, though not in its length: written over in place,
  // or only its owner or mode changed. It is as written when it holds what was written.
  if (!HoldsWhatWasWritten()) return false;
  written_ctime_ = open_file.st_ctim;
  return true;
}

bool RunStore::HoldsWhatWasWritten() const {
  std::string expected;
  if (saved_bytes_ > 0) expected = std::string(kRunHeader) + "\n";
  for (size_t i = 0; i < saved_rows_ && i < rows_.size(); ++i) {
    expected += RunLine(static_cast<int>(i), rows_[i]);
  }
  if (static_cast<int64_t>(expected.size()) != saved_bytes_) return false;
  std::string held(expected.size(), '\0');
  size_t got = 0;
  while (got < held.size()) {
    const ssize_t n =
        ::pread(file_fd_.Get(), held.data() + got, held.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return held == expected;
}

void RunStore::NoteWritten() {
  struct stat written {};
  if (::fstat(file_fd_.Get(), &written) == 0) written_ctime_ = written.st_ctim;
}

// A write that failed part way leaves a part of a row at the file's end: it goes at once, so
// that the file is a run that opens whatever happens next. True when nothing of it is left.
bool RunStore::CutPartOfARow() {
  if (written_bytes_ == saved_bytes_) return true;
  if (::ftruncate(file_fd_.Get(), saved_bytes_) != 0) return false;
  written_bytes_ = saved_bytes_;
  return true;
}

void RunStore::CloseFile() {
  const bool as_written = file_fd_.Valid() && FileAsWritten();
  if (as_written && saved_bytes_ == 0 && ::unlinkat(folder_fd_.Get(), name_.c_str(), 0) != 0 &&
      errno != ENOENT) {
    // A file that never got a whole line (the disk was full from the start) is not a run.
    diagnostics_.Say("cannot remove the empty file " + path_.string() + ": " + ErrnoText(errno));
  } else if (as_written && saved_bytes_ > 0 && !CutPartOfARow()) {
    diagnostics_.Say("cannot cut the part of a row at the end of " + path_.string() + ": " +
                     ErrnoText(errno));
  }
  // What was cut goes to the disk too; the syncer keeps its own handle until it is synced.
  if (file_fd_.Valid() && saved_bytes_ > 0) (void)AskForSync();
  sync_file_.reset();
  file_fd_.Reset();
  name_.clear();
  path_.clear();
  saved_rows_ = 0;
  saved_bytes_ = 0;
  written_bytes_ = 0;
}

int RunStore::AskForSync() {
  if (sync_file_ == nullptr) {
    platform::UniqueFd own(::fcntl(file_fd_.Get(), F_DUPFD_CLOEXEC, 0));
    if (!own.Valid()) return errno;
    sync_file_ = std::make_shared<const platform::UniqueFd>(std::move(own));
  }
  syncer_.Sync(sync_file_);
  return 0;
}

void RunStore::SetError(std::string error) {
  if (error == error_) return;
  error_ = std::move(error);
  if (!error_.empty()) diagnostics_.Tell(messages::says::kSaveFailed, {error_});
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
    struct stat link {};
    if (!folder_was_link_ && (error == ENOTDIR || error == ELOOP) &&
        ::lstat(folder_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      // Not followed: the folder was swapped for a link to somewhere else.
      return Status::Failure("cannot save the run in " + folder_.string() +
                                 ": it is a symbolic link, not the folder the runs were kept in",
                             error);
    }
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
                                O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC,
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
  ++files_made_;
  if (!changed_file_.empty()) {
    diagnostics_.Tell(messages::says::kRunFileChanged, {changed_file_.string(), path_.string()});
    changed_file_.clear();
  } else if (error_.empty()) {
    diagnostics_.Tell(messages::says::kRunSavedIn, {path_.string()});
  }
  return Status::Ok();
}

void RunStore::Save() {
  if (!said_slow_ && syncer_.Slow()) {
    said_slow_ = true;
    diagnostics_.Tell(messages::says::kDiskSlow, {folder_.string()});
  }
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
  if (!CutPartOfARow()) failure = errno;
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
  if (failure == 0) failure = AskForSync();
  if (failure != 0) {
    (void)CutPartOfARow();  // or at the next try, before anything else is written
    NoteWritten();
    SetError("cannot save the run in " + path_.string() + ": " + ErrnoText(failure));
    return;
  }
  saved_rows_ = rows_.size();
  saved_bytes_ = written_bytes_;
  NoteWritten();
  // The rows are in the file; a sync of it that failed since is said until one works.
  if (const int sync_error = syncer_.LastError(sync_file_); sync_error != 0) {
    SetError("cannot save the run in " + path_.string() + ": " + ErrnoText(sync_error));
    return;
  }
  if (!error_.empty()) {
    error_.clear();
    diagnostics_.Tell(messages::says::kSavedAgain, {path_.string()});
  }
}

}  // namespace records
