// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The script of a headless run, read from its file. Both the desktop's and the page's
// headless runs start here.

#include <optional>
#include <string>
#include <vector>

#include "host/headless/script.h"

namespace app {

// The commands of the script at `path`, or nothing when the file cannot be read or holds a
// bad line; what went wrong is then said on standard error, naming the file.
std::optional<std::vector<host::ScriptCommand>> ReadScriptFile(const std::string& path);

}  // namespace app
