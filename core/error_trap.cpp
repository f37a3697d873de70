/*
 * Reads one data file whole from a single folder and turns each failure into an empty result plus
 * an error number recorded through the trap. A missing file is recorded silently, while another
 * refusal is also reported on diagnostics with the caller's fallback wording.
 */
#include "core/error_trap.h"

#include <cerrno>

#include "platform/files.h"

namespace core {

std::optional<std::string> ReadDataFile(ErrorTrap& trap, platform::Diagnostics& diagnostics,
                                        const std::filesystem::path& dir, std::string_view name,
                                        std::string_view instead) {
  const std::filesystem::path found = platform::FindFileAnyCase(dir, name);
  platform::FileBytes file = platform::ReadWholeFile(found);
  if (file.error == ENOENT || file.error == ENOTDIR) {
    trap.Record(kErrFileNotFound);
    return std::nullopt;
  }
  if (file.error != 0) {
    diagnostics.Say(found.filename().string() + ": " + platform::RefusalReason(file.error) + ", " +
                    std::string(instead));
    trap.Record(kErrPathFileAccess);
    return std::nullopt;
  }
  return std::move(file.bytes);
}

}  // namespace core
