// Runs the real window code on SDL's "dummy" video driver, feeding it SDL events.

#include "host/sdl_front_end.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/status.h"

namespace host {
namespace {

class SdlFrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
    SdlOptions options;
    options.scale = 2;
    std::string error;
    front_end_ = SdlFrontEnd::Create(clock_, options, error);
    ASSERT_NE(front_end_, nullptr) << error;
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    window_id_ = SDL_GetWindowID(window);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    front_end_.reset();
    unsetenv("SDL_VIDEODRIVER");
  }

  void PushKey(SDL_Keycode code, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = window_id_;
    e.key.repeat = repeat;
    e.key.keysym.sym = code;
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  void PushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window_id_;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  void PushClick(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = window_id_;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  // The next event, or nothing when none is waiting.
  std::optional<platform::InputEvent> Next() { return front_end_->WaitEvent(clock_.Now()); }

  platform::SteadyClock clock_;
  std::unique_ptr<SdlFrontEnd> front_end_;
  Uint32 window_id_ = 0;
};

TEST_F(SdlFrontEndTest, AskedForDummyDriverIsNotInvisible) {
  EXPECT_EQ(front_end_->VideoDriver(), "dummy");
  EXPECT_FALSE(front_end_->IsInvisible());
}

TEST_F(SdlFrontEndTest, KeysAndTheirText) {
  PushKey(SDLK_RETURN);
  PushKey(SDLK_TAB, KMOD_LSHIFT);
  PushKey(SDLK_SPACE);
  PushText(" ");
  PushKey(SDLK_y, KMOD_LALT);
  PushText("y");  // the text of an Alt chord: dropped
  PushKey(SDLK_a);
  PushText("a");
  PushKey(SDLK_PERIOD);  // no key event of its own, only its text
  PushText(".");
  PushText("温度");  // from an input method, without a key
  PushKey(SDLK_F1);  // no meaning here
  PushKey(SDLK_HOME);

  struct Want {
    platform::InputEvent::Kind kind;
    platform::Key key;
    char ch;
    bool shift;
    bool alt;
    const char* text;
  };
  using K = platform::InputEvent::Kind;
  const Want wants[] = {
      {K::kKey, platform::Key::kEnter, 0, false, false, ""},
      {K::kKey, platform::Key::kTab, 0, true, false, ""},
      {K::kKey, platform::Key::kSpace, 0, false, false, ""},
      {K::kText, platform::Key::kNone, 0, false, false, " "},
      {K::kKey, platform::Key::kCharacter, 'y', false, true, ""},
      {K::kKey, platform::Key::kCharacter, 'a', false, false, ""},
      {K::kText, platform::Key::kNone, 0, false, false, "a"},
      {K::kText, platform::Key::kNone, 0, false, false, "."},
      {K::kText, platform::Key::kNone, 0, false, false, "温度"},
      {K::kKey, platform::Key::kHome, 0, false, false, ""},
  };
  int n = 0;
  for (const Want& want : wants) {
    const std::optional<platform::InputEvent> got = Next();
    ASSERT_TRUE(got.has_value()) << "event " << n;
    EXPECT_EQ(got->kind, want.kind) << "event " << n;
    EXPECT_EQ(got->key, want.key) << "event " << n;
    EXPECT_EQ(got->ch, want.ch) << "event " << n;
    EXPECT_EQ(got->shift, want.shift) << "event " << n;
    EXPECT_EQ(got->alt, want.alt) << "event " << n;
    EXPECT_EQ(got->text, want.text) << "event " << n;
    ++n;
  }
  EXPECT_FALSE(Next().has_value());
}

TEST_F(SdlFrontEndTest, ClicksLandOnTheTextCellUnderThePointer) {
  // The window is 1280 x 800: every screen pixel is 2 x 2.
  PushClick(2 * (3 * 8) + 1, 2 * (2 * 16) + 1);  // cell (3, 2)
  PushClick(1279, 799);                          // cell (79, 24)
  PushClick(100, 100, SDL_BUTTON_RIGHT);         // ignored
  for (const auto& [col, row] : {std::pair{3, 2}, std::pair{79, 24}}) {
    const std::optional<platform::InputEvent> got = Next();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->kind, platform::InputEvent::Kind::kMouseDown);
    EXPECT_EQ(got->col, col);
    EXPECT_EQ(got->row, row);
  }
  EXPECT_FALSE(Next().has_value());
}

TEST_F(SdlFrontEndTest, WiderWindowIsLetterboxed) {
  // 1400 x 800 still shows the screen at 2x, with 60-pixel bars left and right.
  SDL_SetWindowSize(SDL_GetWindowFromID(window_id_), 1400, 800);
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  PushClick(30, 400);                 // on the bar
  PushClick(60 + 2 * 5 * 8, 2 * 16);  // cell (5, 1)
  const std::optional<platform::InputEvent> got = Next();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->kind, platform::InputEvent::Kind::kMouseDown);
  EXPECT_EQ(got->col, 5);
  EXPECT_EQ(got->row, 1);
  EXPECT_FALSE(Next().has_value());
}

TEST_F(SdlFrontEndTest, CloseButtonAsksAndSignalsTerminate) {
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.windowID = window_id_;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  ASSERT_EQ(SDL_PushEvent(&close), 1);  // asking again works
  for (platform::InputEvent::Kind want : {platform::InputEvent::Kind::kCloseRequest, platform::InputEvent::Kind::kTerminate,
                                platform::InputEvent::Kind::kCloseRequest}) {
    const std::optional<platform::InputEvent> got = Next();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->kind, want);
  }
}

// A dropped file comes as its path; SDL's copy of the path is freed (the sanitizer build
// would report it otherwise).
TEST_F(SdlFrontEndTest, DroppedFileComesAsItsPath) {
  SDL_Event drop{};
  drop.type = SDL_DROPFILE;
  drop.drop.windowID = window_id_;
  drop.drop.file = SDL_strdup("/tmp/runs/20261220-091502.csv");
  ASSERT_NE(drop.drop.file, nullptr);
  ASSERT_EQ(SDL_PushEvent(&drop), 1);
  const std::optional<platform::InputEvent> got = Next();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->kind, platform::InputEvent::Kind::kDropFile);
  EXPECT_EQ(got->text, "/tmp/runs/20261220-091502.csv");
}

// Interrupting the program, ending it, and closing the terminal it was started from all end
// it cleanly. A signal this test was started ignoring is ignored by the program too.
TEST_F(SdlFrontEndTest, InterruptTerminateAndHangUpAreTerminate) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    ASSERT_EQ(sigaction(sig, nullptr, &current), 0);
    if (current.sa_handler == SIG_IGN) continue;
    ASSERT_EQ(raise(sig), 0);
    const std::optional<platform::InputEvent> got =
        front_end_->WaitEvent(clock_.Now() + 10'000 * platform::kNanosPerMilli);
    ASSERT_TRUE(got.has_value()) << strsignal(sig);
    EXPECT_EQ(got->kind, platform::InputEvent::Kind::kTerminate) << strsignal(sig);
    EXPECT_FALSE(Next().has_value()) << strsignal(sig);
  }
}

// A hang-up ignored at start-up (nohup) stays ignored.
TEST(SdlFrontEndHangUpTest, IgnoredHangUpStaysIgnored) {
  ASSERT_EQ(setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
  void (*old_handler)(int) = std::signal(SIGHUP, SIG_IGN);
  ASSERT_NE(old_handler, SIG_ERR);
  {
    platform::SteadyClock clock;
    std::string error;
    std::unique_ptr<SdlFrontEnd> front_end = SdlFrontEnd::Create(clock, {}, error);
    ASSERT_NE(front_end, nullptr) << error;
    struct sigaction current {};
    ASSERT_EQ(sigaction(SIGHUP, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_IGN);
  }
  std::signal(SIGHUP, old_handler);
  unsetenv("SDL_VIDEODRIVER");
}

TEST_F(SdlFrontEndTest, WaitEndsAtTheDeadlineOrAtInput) {
  const platform::Nanos deadline = clock_.Now() + 20 * platform::kNanosPerMilli;
  EXPECT_FALSE(front_end_->WaitEvent(deadline).has_value());
  EXPECT_GE(clock_.Now(), deadline);

  PushKey(SDLK_ESCAPE);
  const std::optional<platform::InputEvent> got = front_end_->WaitEvent(platform::kNoDeadline);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->key, platform::Key::kEscape);
}

// F11 and F12 are keys like any other; what they do is the program's.
TEST_F(SdlFrontEndTest, FunctionKeysElevenAndTwelveComeAsKeysWithTheirRepeats) {
  PushKey(SDLK_F11);
  PushKey(SDLK_F12, KMOD_LSHIFT);
  PushKey(SDLK_F12, KMOD_NONE, 1);
  const struct {
    platform::Key key;
    bool shift;
    bool repeat;
  } wants[] = {{platform::Key::kF11, false, false},
               {platform::Key::kF12, true, false},
               {platform::Key::kF12, false, true}};
  for (const auto& want : wants) {
    const std::optional<platform::InputEvent> got = Next();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->kind, platform::InputEvent::Kind::kKey);
    EXPECT_EQ(got->key, want.key);
    EXPECT_EQ(got->shift, want.shift);
    EXPECT_EQ(got->repeat, want.repeat);
  }
  EXPECT_FALSE(Next().has_value());
}

TEST_F(SdlFrontEndTest, ToggleFullScreenSwitchesTheWindowAndBack) {
  SDL_Window* window = SDL_GetWindowFromID(window_id_);
  auto full = [&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
  ASSERT_FALSE(full());
  const platform::Status on = front_end_->ToggleFullScreen();
  ASSERT_TRUE(on.ok()) << on.error;
  EXPECT_TRUE(full());
  const platform::Status off = front_end_->ToggleFullScreen();
  ASSERT_TRUE(off.ok()) << off.error;
  EXPECT_FALSE(full());
}

// Without SDL_VIDEODRIVER and without a display, SDL either fails or falls back to a
// driver that shows nothing; the front end must not pass that off as a window. SDL's
// fallback loads graphics libraries that leak on unloading, so this runs in a child
// process that leaves with _Exit: 0 when the front end said so, 1 when it failed to open.
TEST(SdlFrontEndNoDisplayTest, FallbackIsReportedAsInvisible) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0')) {
    GTEST_SKIP() << "a display is available";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("SDL_VIDEODRIVER");
        platform::SteadyClock clock;
        std::string error;
        std::unique_ptr<SdlFrontEnd> front_end = SdlFrontEnd::Create(clock, {}, error);
        if (front_end == nullptr) std::_Exit(error.empty() ? 3 : 1);
        std::_Exit(front_end->IsInvisible() ? 0 : 2);
      },
      [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) <= 1; }, "");
}

}  // namespace
}  // namespace host
