// SPDX-License-Identifier: GPL-2.0-or-later
#include "records/screenshots.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "records/png.h"
#include "tests/support/temp_folder.h"

namespace records {
namespace {

// Saves frames through SaveScreenshot into a temporary folder, then checks the names it returns
// and the pixels read back from them. File names follow local time, so the fixture pins TZ to UTC
// around each test and afterwards restores the zone, which the whole process shares.
class ScreenshotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = temp_.path();
    // The names follow the local time; this fixes what local means.
    const char* tz = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (tz != nullptr) old_tz_ = tz;
    had_tz_ = tz != nullptr;
    ASSERT_EQ(setenv("TZ", "UTC0", 1), 0);
    // localtime_r need not reread TZ by itself, so the change is applied here.
    tzset();
  }
  void TearDown() override {
    // Unset and empty TZ mean different zones, so the flag, not an empty string, tells them apart.
    if (had_tz_) {
      setenv("TZ", old_tz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  support::TempFolder temp_;
  std::filesystem::path folder_;
  std::string old_tz_;
  bool had_tz_ = false;
};

// 2026-12-20 09:15:02 UTC.
constexpr std::time_t kMorning = 1797758102;

TEST_F(ScreenshotsTest, NamedAfterTheLocalTimeAndNumberedWithinASecond) {
  auto frame = std::make_unique<machine::RgbFrame>();
  std::vector<std::string> names;
  for (const std::time_t at : {kMorning, kMorning, kMorning, kMorning + 1}) {
    // The first byte runs 1, 2, 3, 4, so a save that overwrote an earlier file would show when
    // read back.
    frame->bytes[0] = static_cast<uint8_t>(names.size() + 1);
    const platform::Result<std::string> saved = SaveScreenshot(folder_, *frame, at);
    ASSERT_TRUE(saved.ok()) << saved.error();
    names.push_back(*saved);
  }
  EXPECT_EQ(names, (std::vector<std::string>{
                       "ondokei-20261220-091502.png", "ondokei-20261220-091502-2.png",
                       "ondokei-20261220-091502-3.png", "ondokei-20261220-091503.png"}));
  for (size_t i = 0; i < names.size(); ++i) {
    RgbImage image;
    ASSERT_TRUE(ReadPng((folder_ / names[i]).string(), image).ok()) << names[i];
    // The one frame is reused; this rebuilds what save i held.
    frame->bytes[0] = static_cast<uint8_t>(i + 1);
    EXPECT_EQ(image.bytes, RgbImage::FromFrame(*frame).bytes) << names[i];
  }
}

TEST_F(ScreenshotsTest, AMissingFolderIsAFailureNamingTheFile) {
  auto frame = std::make_unique<machine::RgbFrame>();
  const platform::Result<std::string> saved = SaveScreenshot(folder_ / "gone", *frame, kMorning);
  ASSERT_FALSE(saved.ok());
  // ENOENT also shows that saving does not create the folder.
  EXPECT_EQ(saved.status().error_number, ENOENT);
  EXPECT_NE(saved.error().find("gone/ondokei-20261220-091502.png"), std::string::npos)
      << saved.error();
}

}  // namespace
}  // namespace records
