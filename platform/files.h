#pragma once
// The data files of the program: finding one by its name in a folder whatever the case of
// its letters, and reading one whole. Failures come back as errno values, never as
// exceptions.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Files larger than this are refused with EFBIG; the program's data files are a few
// kilobytes.
inline constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

// Finds the entry `name` in `dir`, comparing the letters A-Z without regard to case. An
// entry spelt exactly as `name` wins; among other spellings the one first in byte order is
// taken, so the choice does not depend on the order of the directory. When no entry
// matches, or `dir` cannot be listed, returns dir / name, so that opening it reports the
// failure. Any kind of entry matches, a directory included.
std::filesystem::path FindFileAnyCase(const std::filesystem::path& dir, std::string_view name);

struct FileBytes {
  int error = 0;      // 0, or the errno value of the failure; `bytes` is then empty
  std::string bytes;  // the whole content
};

// Reads the regular file at `path` whole. A missing file gives ENOENT, a directory EISDIR,
// any other non-regular file (a FIFO, a device) ENODEV, a file that may not be read EACCES,
// a file above kMaxFileBytes EFBIG, a loop of symbolic links ELOOP. A file that is not
// regular is never read, and never opened when it is known for one beforehand; what is
// opened is opened without waiting, so a FIFO or a device cannot hold the caller.
FileBytes ReadWholeFile(const std::filesystem::path& path);

// Why a file that exists was not read, given the error of ReadWholeFile, in a few plain
// words for a message: "not a regular file", "larger than 64 MiB", "too many levels of
// symbolic links", "cannot be read (Permission denied)".
std::string RefusalReason(int error);

// 0 when `folder` can be looked in, or is not there (or is no folder): its files are then
// simply not found; otherwise the error number of why it cannot be read or searched
// (EACCES for a folder without permission, or one in such a folder).
int FolderAccessError(const std::filesystem::path& folder);

}  // namespace platform
