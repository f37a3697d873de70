#include "records/screenshots.h"

#include <cstdio>

#include "records/png.h"

namespace records {

platform::Status SaveScreenshot(const std::filesystem::path& folder, const machine::RgbFrame& frame,
                                std::time_t now, std::string& saved) {
  char base[64];
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr ||
      std::strftime(base, sizeof base, "ondokei-%Y%m%d-%H%M%S", &local) == 0) {
    std::snprintf(base, sizeof base, "ondokei-%lld", static_cast<long long>(now));
  }
  std::string path;
  platform::Status status = WriteNewPng((folder / base).string(), frame, path);
  if (status.ok()) saved = std::filesystem::path(path).filename().string();
  return status;
}

}  // namespace records
