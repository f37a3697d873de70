// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/data_folders.h"

#include <cstdlib>

namespace app {

namespace {

// Builds the search list from the current folder and at most one configuration folder; an unusable
// first candidate falls through to the second.
bool Usable(const char* folder) {
  // The null test must come first, since a path cannot be built from null. An empty string gives a
  // relative path, so it is refused too.
  return folder != nullptr && std::filesystem::path(folder).is_absolute();
}

}  // namespace

std::vector<std::filesystem::path> DataDirectories(const char* xdg_config_home, const char* home) {
  std::vector<std::filesystem::path> folders = {"."};
  if (Usable(xdg_config_home)) {
    folders.push_back(std::filesystem::path(xdg_config_home) / "ondokei");
  } else if (Usable(home)) {
    folders.push_back(std::filesystem::path(home) / ".config" / "ondokei");
  }
  return folders;
}

std::vector<std::filesystem::path> DataDirectoriesOfEnvironment() {
  return DataDirectories(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace app
