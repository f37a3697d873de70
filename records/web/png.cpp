// SPDX-License-Identifier: GPL-2.0-or-later
// PNG pictures on the page: the page's canvas encodes them (canvas.toDataURL), from the
// frame's exact colours. A picture written under a name is kept by the page (a script
// run's screenshots); a new picture (F12) is offered as a download.
#include "records/png.h"

#include <emscripten.h>

#include <filesystem>

namespace records {

namespace {

// clang-format off
EM_JS(int, ondokei_keep_picture, (const char* name, const uint8_t* rgb, int width, int height), {
  return ondokeiPage.keepPicture(UTF8ToString(name), HEAPU8.subarray(rgb, rgb + width * height * 3),
                                 width, height) ? 1 : 0;
});
EM_JS(int, ondokei_download_picture, (const char* name, const uint8_t* rgb, int width, int height), {
  return ondokeiPage.downloadPicture(UTF8ToString(name),
                                     HEAPU8.subarray(rgb, rgb + width * height * 3), width, height)
             ? 1 : 0;
});
// clang-format on

}  // namespace

platform::Status WritePng(const std::string& path, const machine::RgbFrame& frame) {
  if (ondokei_keep_picture(path.c_str(), frame.bytes.data(), machine::kPlaneWidth,
                           machine::kPlaneHeight) == 0) {
    return platform::Status::Failure("cannot make the picture " + path);
  }
  return platform::Status::Ok();
}

platform::Result<std::string> WriteNewPng(const std::string& base, const machine::RgbFrame& frame) {
  const std::string name = std::filesystem::path(base).filename().string() + ".png";
  if (ondokei_download_picture(name.c_str(), frame.bytes.data(), machine::kPlaneWidth,
                               machine::kPlaneHeight) == 0) {
    return platform::Status::Failure("cannot offer the picture " + name);
  }
  return name;
}

}  // namespace records
