// SPDX-License-Identifier: GPL-2.0-or-later
#include "records/screenshots.h"

#include <cstdio>

#include "records/png.h"

namespace records {

// Builds the stem from the local time, leaves the free name and the writing to WriteNewPng, and
// cuts the path that comes back to its last component.
platform::Result<std::string> SaveScreenshot(const std::filesystem::path& folder,
                                             const machine::RgbFrame& frame, std::time_t now) {
  char base[64];
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr ||
      std::strftime(base, sizeof base, "ondokei-%Y%m%d-%H%M%S", &local) == 0) {
    // Without a calendar time the raw time value still gives a name.
    std::snprintf(base, sizeof base, "ondokei-%lld", static_cast<long long>(now));
  }
  platform::Result<std::string> path = WriteNewPng((folder / base).string(), frame);
  if (!path.ok()) return path.status();
  return std::filesystem::path(*path).filename().string();
}

}  // namespace records
