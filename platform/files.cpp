// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>
#include <system_error>

namespace platform {

namespace {

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Owns one file descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);  // only on a path that already reports another error
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and returns 0 or the errno value of the failure.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// 0 for a regular file that is not too large, else the error ReadWholeFile gives for it.
int RegularFileError(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return ENODEV;
  if (static_cast<unsigned long long>(info.st_size) > kMaxFileBytes) return EFBIG;
  return 0;
}

}  // namespace

std::filesystem::path FindFileAnyCase(const std::filesystem::path& dir, std::string_view name) {
  std::filesystem::path exact = dir / name;
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) return exact;

  std::optional<std::string> best;
  std::filesystem::directory_iterator it(dir, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (EqualIgnoringAsciiCase(entry, name) && (!best || entry < *best)) best = std::move(entry);
  }
  return best ? dir / *best : exact;
}

std::optional<std::filesystem::path> FindFileWithAddedExtension(const std::filesystem::path& dir,
                                                                std::string_view name) {
  constexpr std::string_view kAdded[] = {".txt", ".csv"};
  std::optional<std::string> best;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (entry.size() <= name.size() ||
        !EqualIgnoringAsciiCase(std::string_view(entry).substr(0, name.size()), name)) {
      continue;
    }
    const std::string_view added = std::string_view(entry).substr(name.size());
    const bool known = std::any_of(std::begin(kAdded), std::end(kAdded), [&](std::string_view ext) {
      return EqualIgnoringAsciiCase(added, ext);
    });
    if (known && (!best || entry < *best)) best = std::move(entry);
  }
  if (!best) return std::nullopt;
  return dir / *best;
}

namespace {

// The failure of ReadWholeFile for the errno value `error`.
Status ReadFailure(int error) {
  return Status::Failure(error == ENOENT ? "no such file" : RefusalReason(error), error);
}

}  // namespace

Result<std::string> ReadWholeFile(const std::filesystem::path& path) {
  // Looked at before the open, so that no FIFO or device is opened at all (opening some
  // devices does something); looked at again after it, on what was really opened.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return ReadFailure(errno);
  if (const int error = RegularFileError(info); error != 0) return ReadFailure(error);

  // O_NONBLOCK keeps a FIFO put in place meanwhile from holding the open.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return ReadFailure(errno);
  if (::fstat(fd.get(), &info) != 0) return ReadFailure(errno);
  if (const int error = RegularFileError(info); error != 0) return ReadFailure(error);

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ReadFailure(errno);
    }
    if (n == 0) break;
    // The file may have grown since fstat.
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxFileBytes) return ReadFailure(EFBIG);
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (const int error = fd.Close(); error != 0) return ReadFailure(error);
  return bytes;
}

std::string RefusalReason(int error) {
  switch (error) {
    case EISDIR:
    case ENODEV:
      return "not a regular file";
    case EFBIG:
      return "larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    case ELOOP:
      return "too many levels of symbolic links";
    default:
      return "cannot be read (" + std::error_code(error, std::generic_category()).message() + ")";
  }
}

Status CheckFolderAccess(const std::filesystem::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return Status::Ok();
    return Status::Failure(RefusalReason(error), error);
  }
  if (!S_ISDIR(info.st_mode)) return Status::Ok();
  if (::access(folder.c_str(), R_OK | X_OK) == 0) return Status::Ok();
  const int error = errno;
  return Status::Failure(RefusalReason(error), error);
}

}  // namespace platform
