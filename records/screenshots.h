// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The screenshots a user asks for with F12: the screen as ondokei-YYYYMMDD-HHMMSS.png after
// the local time, or as ondokei-YYYYMMDD-HHMMSS-2.png, -3 ... when that name is taken (more
// presses within a second). An existing file is never replaced.

#include <ctime>
#include <filesystem>
#include <string>

#include "machine/graphics_plane.h"
#include "platform/status.h"

namespace records {

// Writes `frame` into `folder` under the name for `now`; returns the file's name (without
// the folder).
platform::Result<std::string> SaveScreenshot(const std::filesystem::path& folder,
                                             const machine::RgbFrame& frame, std::time_t now);

}  // namespace records
