// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the program looks for its data files (ONDO.TXT, EKION.CSV, KION.CSV) on this
// platform: the current folder, then the user's configuration folder of ondokei.

#include <filesystem>
#include <vector>

namespace app {

// The folders in order: "." (so that messages show "./ONDO.TXT"), then
// `xdg_config_home`/ondokei, or `home`/.config/ondokei when `xdg_config_home` is null,
// empty or not an absolute path (such a value is to be ignored). Without either, only ".".
std::vector<std::filesystem::path> DataDirectories(const char* xdg_config_home, const char* home);

// DataDirectories of the environment's XDG_CONFIG_HOME and HOME.
std::vector<std::filesystem::path> DataDirectoriesOfEnvironment();

}  // namespace app
