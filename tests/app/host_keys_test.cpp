// SPDX-License-Identifier: GPL-2.0-or-later
// F11 and F12 belong to the program, whatever front end the keys come from: full screen
// through the front end, screenshots of the screen into the program's folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/program.h"
#include "machine/front_end.h"
#include "records/png.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace {

// Hands out the given keys, then ends the input; counts the switches to full screen and
// keeps the last frame shown.
class KeyFrontEnd : public machine::FrontEnd {
 public:
  explicit KeyFrontEnd(std::vector<machine::InputEvent> keys) : keys_(std::move(keys)) {}

  // Ignores the deadline and returns at once, so waiting here never moves the test's clock. Once
  // the keys run out, each further call gives the end-of-input event again.
  std::optional<machine::InputEvent> WaitEvent(platform::Nanos) override {
    if (next_ < keys_.size()) return keys_[next_++];
    machine::InputEvent end;
    end.kind = machine::InputEvent::Kind::kEndOfInput;
    return end;
  }
  void Present(const machine::RgbFrame& frame) override {
    // The frame is allocated at the first Present and then overwritten by a copy, so Last() is
    // null until something has been shown and needs no reference to the caller's frame.
    if (!last_) last_ = std::make_unique<machine::RgbFrame>();
    *last_ = frame;
  }
  platform::Status ToggleFullScreen() override {
    ++toggles;
    return platform::Status::Ok();
  }

  int toggles = 0;
  const machine::RgbFrame* Last() const { return last_.get(); }

 private:
  std::vector<machine::InputEvent> keys_;
  size_t next_ = 0;
  std::unique_ptr<machine::RgbFrame> last_;
};

// A repeat stands for a key held down, as opposed to a fresh press.
machine::InputEvent Press(machine::Key key, bool repeat = false, bool shift = false) {
  machine::InputEvent ev;
  ev.key = key;
  ev.repeat = repeat;
  ev.shift = shift;
  return ev;
}

// Looks only at the folder's top level and matches on prefix and suffix, so other files there do
// not count. A missing folder makes the iterator throw.
std::set<std::string> Screenshots(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("ondokei-") && name.ends_with(".png")) names.insert(name);
  }
  return names;
}

class HostKeysTest : public ::testing::Test {
 protected:
  support::TempFolder temp_;
  // Must stay declared after temp_, since members are initialised in order and this one reads
  // temp_'s path.
  const std::filesystem::path folder_ = temp_.path();
};

TEST_F(HostKeysTest, ElevenSwitchesFullScreenTwelveSavesTheScreenHeldKeysOnce) {
  using machine::Key;
  // Each key comes as a press, a held repeat and a press with shift. The repeat must do nothing
  // and shift must not matter, so three events give two actions.
  KeyFrontEnd front_end({Press(Key::kF11), Press(Key::kF11, true), Press(Key::kF11, false, true),
                         Press(Key::kF12), Press(Key::kF12, true), Press(Key::kF12, false, true)});
  platform::VirtualClock clock;
  app::ParsedOptions parsed = app::ParseOptions({"--sim"});
  ASSERT_TRUE(parsed.status.ok()) << parsed.status.error;
  app::Program program(parsed.options, clock, app::ProgramParts::Showing(front_end), {folder_});
  program.Run();

  EXPECT_EQ(front_end.toggles, 2);
  const std::set<std::string> names = Screenshots(folder_);
  // Two files also prove that the second screenshot got a name of its own and did not overwrite
  // the first.
  ASSERT_EQ(names.size(), 2u);
  ASSERT_NE(front_end.Last(), nullptr);
  for (const std::string& name : names) {
    records::RgbImage image;
    ASSERT_TRUE(records::ReadPng((folder_ / name).string(), image).ok()) << name;
    // Both screenshots are compared byte for byte with the last frame, so the picture must not
    // change between the two presses.
    EXPECT_EQ(image.bytes, records::RgbImage::FromFrame(*front_end.Last()).bytes) << name;
  }
}

TEST(HostKeysHeadlessTest, AScriptsKeysDoTheSame) {
  support::ProgramRun run("wait 500\nkey F11\nkey F12\nscreenshot s\n");
  EXPECT_EQ(run.exit_code, 0);
  const std::set<std::string> names = Screenshots(run.folder);
  // Stops the test on an empty set, where the dereference of begin() below would be undefined.
  ASSERT_EQ(names.size(), 1u);
  records::RgbImage image;
  ASSERT_TRUE(
      records::ReadPng((std::filesystem::path(run.folder) / *names.begin()).string(), image).ok());
  // The script's own screenshot, taken just after F12, is the reference for the saved file.
  EXPECT_EQ(image.bytes, records::RgbImage::FromFrame(run.Shot("s")).bytes);
}

}  // namespace
