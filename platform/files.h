// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The data files of the program: finding one by its name in a folder whatever the case of
// its letters, and reading one whole. Failures come back as a Status with the errno value,
// never as exceptions.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/status.h"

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

// Finds `name` saved with one more extension, ".txt" or ".csv", as an editor saves a file
// when the system hides extensions ("ONDO.TXT.txt"): the entry of `dir` that is `name` and
// that extension, all compared without regard to the case of A-Z, the first in byte order
// among several. Nothing when there is none, or `dir` cannot be listed. Any kind of entry
// matches, a directory included.
std::optional<std::filesystem::path> FindFileWithAddedExtension(const std::filesystem::path& dir,
                                                                std::string_view name);

// Reads the regular file at `path` whole: its bytes, or a failure whose error number is
// ENOENT for a missing file, EISDIR for a directory, ENODEV for any other non-regular file
// (a FIFO, a device), EACCES for a file that may not be read, EFBIG for a file above
// kMaxFileBytes, ELOOP for a loop of symbolic links, and whose text says why in a few plain
// words ("no such file", else RefusalReason). A file that is not regular is never read,
// and never opened when it is known for one beforehand; what is opened is opened without
// waiting, so a FIFO or a device cannot hold the caller.
Result<std::string> ReadWholeFile(const std::filesystem::path& path);

// Why a file or folder that exists was not read, given an errno value, in a few plain
// words for a message: "not a regular file", "larger than 64 MiB", "too many levels of
// symbolic links", "cannot be read (Permission denied)".
std::string RefusalReason(int error);

// Ok when `folder` can be looked in, or is not there (or is no folder): its files are then
// simply not found; otherwise a failure with the error number of why it cannot be read or
// searched (EACCES for a folder without permission, or one in such a folder) and its
// RefusalReason.
Status CheckFolderAccess(const std::filesystem::path& folder);

}  // namespace platform
