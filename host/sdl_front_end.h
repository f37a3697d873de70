#pragma once
// The window front end, on SDL2. It implements:
//   - a 640 x 400 streaming texture shown at a whole-number scale with nearest-neighbour
//     filtering, letterboxed in a resizable window, or on the full screen;
//   - keys: Enter, Tab, Space, Esc, Backspace, Delete, the arrows, Home, End, F11 and F12
//     are kKey, and so is every letter or digit key (kCharacter, in lower case), with the
//     Shift, Alt and Ctrl flags and `repeat` for the keyboard's own repeat; what a key
//     stroke types (a letter, a blank, kana from an input method) comes besides as kText
//     in UTF-8, except with Alt or Ctrl held, where the key is a command (an access key)
//     and types nothing;
//   - a left mouse button press is kMouseDown on the text cell under the pointer; presses
//     on the letterbox border are ignored;
//   - the window's close button is kCloseRequest; SIGINT and SIGTERM (which SDL turns into
//     SDL_QUIT) and SIGHUP (passed on as SIGTERM) are kTerminate.
// Only one may exist at a time. It needs the real clock.

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/front_end.h"

namespace host {

struct SdlOptions {
  int scale = 0;  // 0: the largest that fits the desktop
  bool full_screen = false;
  std::string title = "ondokei";
};

class SdlFrontEnd : public platform::FrontEnd {
 public:
  // Opens the window, or returns nothing with `error` set.
  static std::unique_ptr<SdlFrontEnd> Create(platform::Clock& clock, const SdlOptions& options,
                                             std::string& error);
  ~SdlFrontEnd() override;
  SdlFrontEnd(const SdlFrontEnd&) = delete;
  SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;

  std::optional<platform::InputEvent> WaitEvent(platform::Nanos deadline) override;
  // Uploads the frame and shows it; a redraw after an expose or resize reuses it.
  void Present(const platform::RgbFrame& frame) override;

  // True when SDL chose a video driver that shows nothing ("offscreen", "dummy") although
  // SDL_VIDEODRIVER did not ask for it, as it does when there is no display: the window
  // exists but nobody can see it. The program should say so and stop.
  bool IsInvisible() const { return invisible_; }
  // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
  const std::string& VideoDriver() const { return driver_; }

  platform::Status ToggleFullScreen() override;

 private:
  struct Sdl;
  SdlFrontEnd(platform::Clock& clock, std::unique_ptr<Sdl> sdl);
  // Translates one SDL event; nothing for events the program does not see.
  std::optional<platform::InputEvent> Translate(const void* sdl_event);
  void Redraw();

  platform::Clock& clock_;
  std::unique_ptr<Sdl> sdl_;
  bool invisible_ = false;
  std::string driver_;
  bool drop_next_text_ = false;  // the text of an Alt or Ctrl chord
};

}  // namespace host
