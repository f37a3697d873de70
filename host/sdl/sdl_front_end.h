// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The window front end, on SDL2. It implements:
//   - the picture at the largest size of its shape that fits the resizable window (or the
//     screen, in full screen) with the host's strip under it, black bars around them
//     (host/sdl/window_layout.h): scaled by area (machine/picture_scale.h) into a texture
//     of that size in the window's own pixel format; a frame is converted, scaled and
//     copied to the window only where it changed;
//   - the window's first size: the picture with the strip within 90 % of the screen's
//     usable area, or N times the picture's with SdlOptions::scale, the strip under it;
//   - full screen also without a window manager (a bare X server), the window then placed
//     over the screen by the front end itself;
//   - keys: Enter, Tab, Space, Esc, Backspace, Delete, the arrows, Home, End, F9, F11 and F12
//     are kKey, and so is every letter or digit key (kCharacter, in lower case), with the
//     Shift, Alt and Ctrl flags and `repeat` for the keyboard's own repeat; what a key
//     stroke types (a letter, a blank, kana from an input method) comes besides as kText
//     in UTF-8, except with Alt or Ctrl held, where the key is a command (an access key)
//     and types nothing;
//   - the host's overlay (machine/front_end.h) at the window's resolution, beside the
//     picture's texture and never in it (host/sdl/strip.h says where): the messages in the
//     strip, a click on a line opens it whole, on its × is kDismissMessage with its id, on
//     the count lists those counted (a click elsewhere closes what was opened, and only
//     that); a click on the share's QR code takes it away;
//     an item that goes at the next input (the share's code) goes at the next key press
//     (but F9, F11 and F12) or left click anywhere, and that press goes no further;
//   - a left mouse button press is kMouseDown on the text cell under the pointer; presses
//     on the letterbox border, on the strip and on what is opened over the picture are not;
//   - the window's close button is kCloseRequest; SIGINT and SIGTERM (which SDL turns into
//     SDL_QUIT) and SIGHUP (passed on as SIGTERM) are kTerminate.
// Only one may exist at a time. It needs the real clock.

#include <memory>
#include <string>
#include <vector>

#include "host/sdl/strip.h"
#include "machine/front_end.h"
#include "machine/picture_scale.h"
#include "platform/clock.h"

namespace host {

struct SdlOptions {
  int scale = 0;  // 0: the largest 16:10 size within 90 % of the usable desktop
  bool full_screen = false;
  std::string title = "ondokei";
};

class SdlFrontEnd : public machine::FrontEnd {
 public:
  // Opens the window, or says why it could not.
  static platform::Result<std::unique_ptr<SdlFrontEnd>> Create(platform::Clock& clock,
                                                               const SdlOptions& options);
  ~SdlFrontEnd() override;
  SdlFrontEnd(const SdlFrontEnd&) = delete;
  SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;

  std::optional<machine::InputEvent> WaitEvent(platform::Nanos deadline) override;
  // Shows the frame; a redraw after an expose or resize reuses it.
  void Present(const machine::RgbFrame& frame) override;
  void PresentChanged(const machine::RgbFrame& frame, const machine::ChangedRows& changed) override;

  // True when SDL chose a video driver that shows nothing ("offscreen", "dummy") although
  // SDL_VIDEODRIVER did not ask for it, as it does when there is no display: the window
  // exists but nobody can see it. The program should say so and stop.
  bool IsInvisible() const { return invisible_; }
  // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
  const std::string& VideoDriver() const { return driver_; }

  platform::Status ToggleFullScreen() override;
  void ShowOverlay(machine::OverlayOwner owner,
                   const std::vector<machine::OverlayItem>& items) override;

 private:
  struct OverlayEntry {
    machine::OverlayItem item;
    bool gone = false;  // a share's item clicked away
  };
  // Takes away the items that go at the next input; true when one stood.
  bool TakeAwayAtInput();
  // Plans and draws the overlay into its texture for the current output size.
  void RenderOverlay();
  // Copies the overlay's items (where they meet the SDL_Rect `clip`, when given) to the
  // window; false when SDL failed.
  bool CopyOverlay(const void* clip);
  struct Sdl;
  SdlFrontEnd(platform::Clock& clock, std::unique_ptr<Sdl> sdl);
  // Translates one SDL event; nothing for events the program does not see.
  std::optional<machine::InputEvent> Translate(const void* sdl_event);
  // Carries out a click on the overlay: the program's input for a message's ×, else
  // nothing (what was opened, closed or taken away is drawn anew).
  std::optional<machine::InputEvent> Answer(const OverlayHit& hit);
  // Follows the renderer's output size (a resize, full screen): a new picture rectangle,
  // texture and scaler when it changed. False when there is nothing to draw on.
  bool FitToOutput();
  // Scales the frame's pixels `changes` into the texture and shows them; everything, the
  // bars cleared, when `whole` or when the picture's place or texture is new.
  void Show(const std::vector<machine::Area>& changes, bool whole);
  void Redraw();

  platform::Clock& clock_;
  std::unique_ptr<Sdl> sdl_;
  std::unique_ptr<machine::RgbFrame> last_frame_;  // the frame shown, for redraws
  bool invisible_ = false;
  std::string driver_;
  bool drop_next_text_ = false;  // the text of an Alt or Ctrl chord
  struct {
    int x = 0, y = 0, w = 0, h = 0;
  } windowed_;           // the window's place before full screen ...
  bool placed_ = false;  // ... when full screen had to place it (no window manager)
  std::vector<OverlayEntry> overlay_[2];  // by owner: kMessages, kShare
  std::vector<size_t> share_shown_;       // the share's entries planned, in the plan's order
  Opened opened_;                         // what the teacher opened over the picture
};

}  // namespace host
