// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/data_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using Folders = std::vector<std::filesystem::path>;

// Checks the folder list, order included, against the two environment values of each row. An
// absolute first value wins over the home folder and needs no home; otherwise the home folder's
// .config is used, and with neither only the current folder is left.
TEST(DataFoldersTest, CurrentFolderThenTheConfigurationFolder) {
  const struct {
    const char* xdg_config_home;
    const char* home;
    Folders folders;
  } cases[] = {
      {"/x/conf", "/home/t", {".", "/x/conf/ondokei"}},
      {nullptr, "/home/t", {".", "/home/t/.config/ondokei"}},  // unset: ~/.config
      {"", "/home/t", {".", "/home/t/.config/ondokei"}},       // empty counts as unset
      {"conf", "/home/t", {".", "/home/t/.config/ondokei"}},   // a relative one is ignored
      {"/x/conf", nullptr, {".", "/x/conf/ondokei"}},
      {nullptr, nullptr, {"."}},
      {nullptr, "", {"."}},
  };
  for (const auto& c : cases) {
    // A null prints as (unset), which tells its row from one with an empty string.
    EXPECT_EQ(app::DataDirectories(c.xdg_config_home, c.home), c.folders)
        << (c.xdg_config_home ? c.xdg_config_home : "(unset)") << " "
        << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
