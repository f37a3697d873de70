// SPDX-License-Identifier: GPL-2.0-or-later
// --show-runs, the menu entry's action: the runs folder is made and handed to xdg-open (here
// a stand-in on PATH that notes what it was given, and fails when asked to).

#include "app/show_runs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "app/options.h"
#include "tests/support/temp_folder.h"

namespace {

class ShowRunsTest : public testing::Test {
 protected:
  ShowRunsTest() {
    const char* path = std::getenv("PATH");
    saved_path_ = path != nullptr ? path : "";
    std::filesystem::create_directories(temp_.path() / "bin");
    const std::filesystem::path stand_in = temp_.path() / "bin" / "xdg-open";
    EXPECT_TRUE(temp_.Write("bin/xdg-open", "#!/bin/sh\necho \"$1\" > \"" +
                                                (temp_.path() / "opened").string() +
                                                "\"\n[ -z \"$ONDOKEI_TEST_FAIL\" ]\n"));
    chmod(stand_in.c_str(), 0755);
    setenv("PATH", ((temp_.path() / "bin").string() + ":" + saved_path_).c_str(), 1);
  }
  ~ShowRunsTest() override {
    setenv("PATH", saved_path_.c_str(), 1);
    unsetenv("ONDOKEI_TEST_FAIL");
  }
  // What the teacher was told, and the path handed over to copy.
  app::TellTeacher Tell() {
    return [this](const std::string& japanese, const std::string& path) {
      told_ = japanese;
      told_path_ = path;
    };
  }
  support::TempFolder temp_;
  std::string saved_path_;
  std::string told_;
  std::string told_path_;
};

TEST_F(ShowRunsTest, TheFolderIsMadeAndOpened) {
  app::Options options;
  options.save_dir = (temp_.path() / "kept" / "runs").string();
  EXPECT_EQ(app::ShowRunsFolder(options, Tell()), 0);
  EXPECT_TRUE(std::filesystem::is_directory(options.save_dir));
  EXPECT_EQ(support::ReadFile(temp_.path() / "opened"), options.save_dir + "\n");

  setenv("XDG_DATA_HOME", (temp_.path() / "data").c_str(), 1);
  options.save_dir.clear();
  EXPECT_EQ(app::ShowRunsFolder(options, Tell()), 0);
  EXPECT_EQ(support::ReadFile(temp_.path() / "opened"),
            (temp_.path() / "data" / "ondokei" / "runs").string() + "\n");

  EXPECT_TRUE(told_.empty());

  // No file manager answers, or there is none at all: the teacher is told where the folder
  // is, and gets its path to copy.
  const std::string folder = (temp_.path() / "data" / "ondokei" / "runs").string();
  setenv("ONDOKEI_TEST_FAIL", "1", 1);
  EXPECT_EQ(app::ShowRunsFolder(options, Tell()), 1);
  EXPECT_NE(told_.find("記録のフォルダーを開けませんでした"), std::string::npos) << told_;
  EXPECT_NE(told_.find(folder), std::string::npos) << told_;
  EXPECT_EQ(told_path_, folder);
  told_.clear();
  setenv("PATH", (temp_.path() / "empty").c_str(), 1);
  EXPECT_EQ(app::ShowRunsFolder(options, Tell()), 1);
  EXPECT_NE(told_.find(folder), std::string::npos) << told_;
  unsetenv("XDG_DATA_HOME");
}

TEST(ShowRunsOptionTest, AFlagOfItsOwn) {
  EXPECT_TRUE(app::ParseOptions({"--show-runs"}).options.show_runs);
  // A value after the flag is an error, not ignored.
  EXPECT_FALSE(app::ParseOptions({"--show-runs=1"}).status.ok());
}

}  // namespace
