// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the real window code on SDL's "dummy" video driver, feeding it SDL events.

#include "host/sdl/sdl_front_end.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/sdl/window_layout.h"
#include "machine/picture_scale.h"
#include "platform/status.h"

namespace host {

using machine::PictureRect;
namespace {

class SdlFrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
    SdlOptions options;
    options.scale = 2;
    platform::Result<std::unique_ptr<SdlFrontEnd>> created = SdlFrontEnd::Create(clock_, options);
    ASSERT_TRUE(created.ok()) << created.error();
    front_end_ = std::move(*created);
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
  std::optional<machine::InputEvent> Next() { return front_end_->WaitEvent(clock_.Now()); }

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
    machine::InputEvent::Kind kind;
    machine::Key key;
    char ch;
    bool shift;
    bool alt;
    const char* text;
  };
  using K = machine::InputEvent::Kind;
  const Want wants[] = {
      {K::kKey, machine::Key::kEnter, 0, false, false, ""},
      {K::kKey, machine::Key::kTab, 0, true, false, ""},
      {K::kKey, machine::Key::kSpace, 0, false, false, ""},
      {K::kText, machine::Key::kNone, 0, false, false, " "},
      {K::kKey, machine::Key::kCharacter, 'y', false, true, ""},
      {K::kKey, machine::Key::kCharacter, 'a', false, false, ""},
      {K::kText, machine::Key::kNone, 0, false, false, "a"},
      {K::kText, machine::Key::kNone, 0, false, false, "."},
      {K::kText, machine::Key::kNone, 0, false, false, "温度"},
      {K::kKey, machine::Key::kHome, 0, false, false, ""},
  };
  int n = 0;
  for (const Want& want : wants) {
    const std::optional<machine::InputEvent> got = Next();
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
  // The picture is 1280 x 800 at the window's top left, the strip under it: every screen
  // pixel is 2 x 2.
  PushClick(2 * (3 * 8) + 1, 2 * (2 * 16) + 1);  // cell (3, 2)
  PushClick(1279, 799);                          // cell (79, 24)
  PushClick(100, 100, SDL_BUTTON_RIGHT);         // ignored
  for (const auto& [col, row] : {std::pair{3, 2}, std::pair{79, 24}}) {
    const std::optional<machine::InputEvent> got = Next();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->kind, machine::InputEvent::Kind::kMouseDown);
    EXPECT_EQ(got->col, col);
    EXPECT_EQ(got->row, row);
  }
  EXPECT_FALSE(Next().has_value());
}

// A click on a message's × is the voice's to answer: it comes back as the message's id, and
// the line stays (a second click says the same) until the voice hands a list without it. A
// click on the line opens it, on the strip's empty part does nothing: neither reaches the
// picture, nor does a click on the opened message over the picture.
TEST_F(SdlFrontEndTest, AClickOnAMessagesCrossComesBackAsItsIdAndTheStripKeepsItsClicks) {
  machine::OverlayItem message;
  message.id = 41;
  message.look = machine::OverlayItem::Look::kFault;
  message.text = "保存× 記録を保存できません。";
  front_end_->ShowOverlay(machine::OverlayOwner::kMessages, {message});
  // The picture 1280 x 800 at the top, the strip from y 800; the × at the line's right.
  const WindowLayout layout = LayOutWindow(1280, 896);
  ASSERT_EQ(layout.strip.y, 800);
  const int line_y = layout.strip.y + layout.margin / 2 + layout.line_height / 2;
  PushClick(1279 - layout.margin, line_y);  // the ×
  PushClick(1279 - layout.margin, line_y);
  PushClick(100, line_y);  // the line: opens it whole over the picture's bottom
  PushClick(100, line_y - layout.line_height - 1);  // the line opened: closes it
  PushClick(640, 895);                              // the strip below the line
  PushClick(100, line_y - layout.line_height - 1);  // the picture again
  for (int i = 0; i < 2; ++i) {
    const std::optional<machine::InputEvent> got = Next();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->kind, machine::InputEvent::Kind::kDismissMessage);
    EXPECT_EQ(got->id, 41u);
  }
  const std::optional<machine::InputEvent> got = Next();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->kind, machine::InputEvent::Kind::kMouseDown);
  EXPECT_EQ(got->row, (line_y - layout.line_height - 1) / 32);
  EXPECT_FALSE(Next().has_value());
}

TEST_F(SdlFrontEndTest, WiderWindowIsLetterboxed) {
  // 1400 wide still shows the screen at 2x, with 60-pixel bars left and right.
  SDL_SetWindowSize(SDL_GetWindowFromID(window_id_), 1400, WindowForPicture(1280, 800).second);
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  PushClick(30, 400);                 // on the bar
  PushClick(60 + 2 * 5 * 8, 2 * 16);  // cell (5, 1)
  const std::optional<machine::InputEvent> got = Next();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->kind, machine::InputEvent::Kind::kMouseDown);
  EXPECT_EQ(got->col, 5);
  EXPECT_EQ(got->row, 1);
  EXPECT_FALSE(Next().has_value());
}

// What the window shows, as RGB rows.
struct WindowPixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  machine::Rgb At(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  bool Black(int x1, int y1, int x2, int y2) const {  // corners included
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        if (!(At(x, y) == machine::Rgb{0, 0, 0})) return false;
      }
    }
    return true;
  }
};

WindowPixels ReadWindow(Uint32 window_id) {
  WindowPixels w;
  SDL_Renderer* renderer = SDL_GetRenderer(SDL_GetWindowFromID(window_id));
  if (renderer == nullptr || SDL_GetRendererOutputSize(renderer, &w.width, &w.height) != 0)
    return w;
  w.rgb.resize(static_cast<size_t>(w.width) * w.height * 3);
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, w.rgb.data(), w.width * 3) !=
      0) {
    w.rgb.clear();
  }
  return w;
}

// A frame with no black pixel, every one different from its neighbours.
std::unique_ptr<machine::RgbFrame> PatternFrame(uint8_t blue) {
  auto frame = std::make_unique<machine::RgbFrame>();
  for (int y = 0; y < machine::kPlaneHeight; ++y) {
    for (int x = 0; x < machine::kPlaneWidth; ++x) {
      uint8_t* p = &frame->bytes[(y * machine::kPlaneWidth + x) * 3];
      p[0] = static_cast<uint8_t>(x * 37);
      p[1] = static_cast<uint8_t>(y * 59);
      p[2] = blue;
    }
  }
  return frame;
}

// 1920 wide: the picture 1728 x 1080 between bars of 96, the strip under it; a frame of which
// some lines changed is drawn only there, and the window then shows what a whole redraw
// shows.
TEST_F(SdlFrontEndTest, PictureFillsTheHeightAndChangedLinesRedrawToTheWholePicture) {
  const int height = WindowForPicture(1728, 1080).second;
  SDL_SetWindowSize(SDL_GetWindowFromID(window_id_), 1920, height);
  SDL_PumpEvents();
  EXPECT_FALSE(Next().has_value());  // the resize redraws
  auto frame = PatternFrame(77);
  front_end_->Present(*frame);
  const WindowPixels first = ReadWindow(window_id_);
  ASSERT_EQ(first.width, 1920);
  ASSERT_EQ(first.rgb.size(), 1920u * height * 3);
  EXPECT_TRUE(first.Black(0, 1080, 1919, height - 1));  // the strip, with nothing to say
  EXPECT_TRUE(first.Black(0, 0, 95, 1079));
  EXPECT_TRUE(first.Black(1824, 0, 1919, 1079));
  EXPECT_EQ(first.At(96, 0), frame->At(0, 0));
  EXPECT_EQ(first.At(1823, 1079), frame->At(639, 399));
  EXPECT_EQ(first.At(96 + 271, 271), frame->At(100, 100));  // 2.7 output pixels each

  machine::ChangedRows changed;
  for (int y = 200; y < 216; ++y) {
    changed.set(y);
    for (int x = 0; x < machine::kPlaneWidth; ++x)
      frame->bytes[(y * machine::kPlaneWidth + x) * 3 + 2] = 200;
  }
  front_end_->PresentChanged(*frame, changed);
  const WindowPixels partial = ReadWindow(window_id_);
  EXPECT_EQ(partial.At(96 + 27 * 10 + 1, 27 * 20 + 14), frame->At(100, 205));  // drawn anew

  SDL_Event expose{};
  expose.type = SDL_WINDOWEVENT;
  expose.window.windowID = window_id_;
  expose.window.event = SDL_WINDOWEVENT_EXPOSED;
  ASSERT_EQ(SDL_PushEvent(&expose), 1);
  EXPECT_FALSE(Next().has_value());  // redraws everything
  const WindowPixels whole = ReadWindow(window_id_);
  EXPECT_TRUE(partial.rgb == whole.rgb);

  // Clicks land on the cell under the pointer: cell (10, 5) starts at 96 + 10 * 8 * 2.7.
  PushClick(96 + 216 + 1, 5 * 16 * 27 / 10 + 1);
  PushClick(95, 500);  // on the bar
  const std::optional<machine::InputEvent> got = Next();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->col, 10);
  EXPECT_EQ(got->row, 5);
  EXPECT_FALSE(Next().has_value());
}

// What the teacher opens stands over the picture until it is closed or its message goes:
// the list of those counted (a click on the count, closed by another, or by a click
// elsewhere, which goes no further), and a message whole (closed when the voice hands a list
// without it). The picture under it comes back as it was.
TEST_F(SdlFrontEndTest, WhatIsOpenedStandsOverThePictureUntilClosedOrGone) {
  auto frame = PatternFrame(60);
  front_end_->Present(*frame);
  const WindowPixels plain = ReadWindow(window_id_);
  ASSERT_FALSE(plain.rgb.empty());
  std::vector<machine::OverlayItem> items;
  for (uint64_t id = 1; id <= 5; ++id) {
    machine::OverlayItem item;
    item.id = id;
    item.look = machine::OverlayItem::Look::kFault;
    item.text = "保存× 記録を保存できません（" + std::to_string(id) + "）。";
    items.push_back(item);
  }
  front_end_->ShowOverlay(machine::OverlayOwner::kMessages, items);
  const WindowLayout layout = LayOutWindow(plain.width, plain.height);
  // Red pixels over the picture's bottom quarter.
  const auto red_over_picture = [&] {
    const WindowPixels shown = ReadWindow(window_id_);
    int red = 0;
    for (int y = layout.picture.h * 3 / 4; y < layout.picture.h; ++y) {
      for (int x = 0; x < layout.picture.w; ++x) red += shown.At(x, y) == machine::Rgb{192, 0, 0};
    }
    return red;
  };
  const auto picture_as_it_was = [&] {
    const WindowPixels shown = ReadWindow(window_id_);
    for (int y = 0; y < layout.picture.h; ++y) {
      for (int x = 0; x < layout.picture.w; ++x) {
        if (!(shown.At(x, y) == plain.At(x, y))) return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(picture_as_it_was());
  const int last_line = layout.strip.y + layout.margin / 2 + 2 * layout.line_height + 2;
  PushClick(layout.strip.x + layout.strip.w - 2, last_line);  // the count: ほか 2 件
  EXPECT_FALSE(Next().has_value());
  EXPECT_GT(red_over_picture(), 1000);
  PushClick(layout.strip.x + layout.strip.w - 2, last_line);
  EXPECT_FALSE(Next().has_value());
  EXPECT_TRUE(picture_as_it_was());

  // Opened again, then a click on the picture's top: it closes the list and goes no further.
  PushClick(layout.strip.x + layout.strip.w - 2, last_line);
  EXPECT_FALSE(Next().has_value());
  EXPECT_GT(red_over_picture(), 1000);
  PushClick(100, 100);
  EXPECT_FALSE(Next().has_value());
  EXPECT_TRUE(picture_as_it_was());
  PushClick(100, 100);  // now the picture's
  const std::optional<machine::InputEvent> down = Next();
  ASSERT_TRUE(down.has_value());
  EXPECT_EQ(down->kind, machine::InputEvent::Kind::kMouseDown);
  EXPECT_FALSE(Next().has_value());  // and nothing more: SDL's round of events ends

  PushClick(10, layout.strip.y + layout.margin / 2 + 2);  // the first line: opened whole
  EXPECT_FALSE(Next().has_value());
  EXPECT_GT(red_over_picture(), 1000);
  items.erase(items.begin());
  front_end_->ShowOverlay(machine::OverlayOwner::kMessages, items);
  EXPECT_TRUE(picture_as_it_was());
}

// Full screen reads the new output size and draws everything at once; switching back
// restores the window as it was.
TEST_F(SdlFrontEndTest, FullScreenFillsTheScreenAndSwitchesBack) {
  SDL_DisplayMode mode;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
  const PictureRect screen = LayOutWindow(mode.w, mode.h).picture;
  ASSERT_GT(screen.w, 0);
  auto frame = PatternFrame(90);
  front_end_->Present(*frame);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(front_end_->ToggleFullScreen().ok());
    const WindowPixels full = ReadWindow(window_id_);
    ASSERT_EQ(full.width, mode.w) << round;
    ASSERT_EQ(full.height, mode.h) << round;
    EXPECT_EQ(full.At(screen.x, screen.y), frame->At(0, 0)) << round;
    EXPECT_EQ(full.At(screen.x + screen.w - 1, screen.y + screen.h - 1), frame->At(639, 399))
        << round;
    if (screen.y > 0) {
      EXPECT_TRUE(full.Black(0, 0, mode.w - 1, screen.y - 1)) << round;
    }
    if (screen.x > 0) {
      EXPECT_TRUE(full.Black(0, 0, screen.x - 1, mode.h - 1)) << round;
    }

    ASSERT_TRUE(front_end_->ToggleFullScreen().ok());
    SDL_PumpEvents();
    EXPECT_FALSE(Next().has_value());
    const WindowPixels back = ReadWindow(window_id_);
    ASSERT_EQ(back.width, 1280) << round;
    ASSERT_EQ(back.height, WindowForPicture(1280, 800).second) << round;
    EXPECT_EQ(back.At(0, 0), frame->At(0, 0)) << round;
    EXPECT_EQ(back.At(1279, 799), frame->At(639, 399)) << round;
    EXPECT_EQ(back.At(3, 5), frame->At(1, 2)) << round;  // twice, sharp
  }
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
  for (machine::InputEvent::Kind want :
       {machine::InputEvent::Kind::kCloseRequest, machine::InputEvent::Kind::kTerminate,
        machine::InputEvent::Kind::kCloseRequest}) {
    const std::optional<machine::InputEvent> got = Next();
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
  const std::optional<machine::InputEvent> got = Next();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->kind, machine::InputEvent::Kind::kDropFile);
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
    const std::optional<machine::InputEvent> got =
        front_end_->WaitEvent(clock_.Now() + 10'000 * platform::kNanosPerMilli);
    ASSERT_TRUE(got.has_value()) << strsignal(sig);
    EXPECT_EQ(got->kind, machine::InputEvent::Kind::kTerminate) << strsignal(sig);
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
    platform::Result<std::unique_ptr<SdlFrontEnd>> front_end = SdlFrontEnd::Create(clock, {});
    ASSERT_TRUE(front_end.ok()) << front_end.error();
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
  const std::optional<machine::InputEvent> got = front_end_->WaitEvent(machine::kNoDeadline);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->key, machine::Key::kEscape);
}

// F11 and F12 are keys like any other; what they do is the program's.
TEST_F(SdlFrontEndTest, FunctionKeysElevenAndTwelveComeAsKeysWithTheirRepeats) {
  PushKey(SDLK_F11);
  PushKey(SDLK_F12, KMOD_LSHIFT);
  PushKey(SDLK_F12, KMOD_NONE, 1);
  const struct {
    machine::Key key;
    bool shift;
    bool repeat;
  } wants[] = {{machine::Key::kF11, false, false},
               {machine::Key::kF12, true, false},
               {machine::Key::kF12, false, true}};
  for (const auto& want : wants) {
    const std::optional<machine::InputEvent> got = Next();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->kind, machine::InputEvent::Kind::kKey);
    EXPECT_EQ(got->key, want.key);
    EXPECT_EQ(got->shift, want.shift);
    EXPECT_EQ(got->repeat, want.repeat);
  }
  EXPECT_FALSE(Next().has_value());
}

// The share's code goes at the next key or click, and that key or click goes no further:
// with the code up, Space or Enter must not press the focused button (start or stop a
// recording), nor its blank be typed. The host's keys and a modifier alone pass as they
// are, and leave the code standing.
TEST_F(SdlFrontEndTest, TheKeyOrClickThatTakesTheCodeAwayGoesNoFurther) {
  using Kind = machine::InputEvent::Kind;
  using machine::Key;
  struct Case {
    const char* what;
    std::function<void()> push;
    std::vector<std::pair<Kind, Key>> passed;  // what reaches the program
    bool code_goes;
  };
  const Case cases[] = {
      {"Space and its blank", [&] { PushKey(SDLK_SPACE), PushText(" "); }, {}, true},
      {"Enter", [&] { PushKey(SDLK_RETURN); }, {}, true},
      {"a letter and its text", [&] { PushKey(SDLK_a), PushText("a"); }, {}, true},
      {"a key that only types", [&] { PushKey(SDLK_PERIOD), PushText("."); }, {}, true},
      {"a click on the picture", [&] { PushClick(640, 400); }, {}, true},
      {"F9", [&] { PushKey(SDLK_F9); }, {{Kind::kKey, Key::kF9}}, false},
      {"F11", [&] { PushKey(SDLK_F11); }, {{Kind::kKey, Key::kF11}}, false},
      {"Shift alone", [&] { PushKey(SDLK_LSHIFT, KMOD_LSHIFT); }, {}, false},
  };
  uint64_t id = 100;
  for (const Case& c : cases) {
    machine::OverlayItem code;
    code.id = ++id;  // a new code each time
    code.place = machine::OverlayItem::Place::kCorner;
    code.text = "http://192.168.1.23:8765/k7m2qa";
    code.goes_at_input = true;
    machine::OverlayItem badge;
    badge.place = machine::OverlayItem::Place::kCorner;
    badge.text = "見せています　0人";
    front_end_->ShowOverlay(machine::OverlayOwner::kShare, {code, badge});

    c.push();
    std::vector<std::pair<Kind, Key>> passed;
    while (const std::optional<machine::InputEvent> got = Next()) {
      passed.emplace_back(got->kind, got->key);
    }
    EXPECT_EQ(passed, c.passed) << c.what;
    // Space again: it comes through where the code has gone, and is kept where it stands.
    PushKey(SDLK_SPACE);
    PushText(" ");
    std::vector<std::pair<Kind, Key>> then;
    while (const std::optional<machine::InputEvent> got = Next()) {
      then.emplace_back(got->kind, got->key);
    }
    const std::vector<std::pair<Kind, Key>> space = {{Kind::kKey, Key::kSpace},
                                                     {Kind::kText, Key::kNone}};
    const std::vector<std::pair<Kind, Key>> kept_away;
    EXPECT_EQ(then, c.code_goes ? space : kept_away) << c.what;
  }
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
        platform::Result<std::unique_ptr<SdlFrontEnd>> front_end = SdlFrontEnd::Create(clock, {});
        if (!front_end.ok()) std::_Exit(1);
        std::_Exit((*front_end)->IsInvisible() ? 0 : 2);
      },
      [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) <= 1; }, "");
}

}  // namespace
}  // namespace host
