#include "core/error_trap.h"

#include <cerrno>

#include "platform/files.h"

namespace core {

std::optional<std::string> ReadDataFile(ErrorTrap& trap, const std::filesystem::path& dir,
                                        std::string_view name) {
  platform::FileBytes file = platform::ReadWholeFile(platform::FindFileAnyCase(dir, name));
  if (file.error == ENOENT || file.error == ENOTDIR) {
    trap.Record(kErrFileNotFound);
    return std::nullopt;
  }
  if (file.error != 0) {
    trap.Record(kErrPathFileAccess);
    return std::nullopt;
  }
  return std::move(file.bytes);
}

}  // namespace core
