// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The page's front end: the canvas and the keyboard and mouse of the page. The page's
// script (host/web/page/modules/) queues the input and draws the frames; this side
// takes the input in the program's terms:
//   - keys come as the headless script's key names ("Enter", "Shift+Tab", "Alt+y", "F11"),
//     with `repeat` for the keyboard's own repeat; what a key stroke types (also kana from
//     an input method) comes besides as kText in UTF-8, except with Alt or Ctrl held;
//   - a press of the main mouse button on the picture is kMouseDown on the text cell under
//     the pointer;
//   - F11 and the page's full-screen button switch the picture to the full screen;
//   - what the page asks of the running program (a test, say), the state or the screen
//     under a name, goes to HostRequests as a script's `state` and `screenshot` do;
//   - a kept run the page's list opens, or a run's file dropped onto the page, comes as a
//     file dropped onto the window: kDropFile with its path in the page's memory.
//   - the host's messages that stand show in the page's list of them, as the program hands
//     them; the × of one comes back as kDismissMessage with its id.
//   - the frame is scaled by area to the picture's size in the screen's own pixels, as the
//     page's script lays it out, so the canvas is shown pixel for pixel; only the rows a
//     change reaches are scaled and handed on.
// WaitEvent hands the page back to the browser until input comes or the deadline passes
// (ASYNCIFY): it never blocks the page and never spins.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/front_end.h"
#include "machine/picture_scale.h"
#include "platform/clock.h"

namespace host {

class WebFrontEnd : public machine::FrontEnd {
 public:
  // `clock` is the page's real clock; `requests` carries out the page's requests for the
  // state and the screen. Both outlive this.
  WebFrontEnd(platform::Clock& clock, machine::HostRequests& requests)
      : clock_(clock), requests_(requests) {}

  std::optional<machine::InputEvent> WaitEvent(platform::Nanos deadline) override;
  void Present(const machine::RgbFrame& frame) override;
  void PresentChanged(const machine::RgbFrame& frame, const machine::ChangedRows& changed) override;
  platform::Status ToggleFullScreen() override;
  // The host's messages go to the page's list of them.
  void ShowOverlay(machine::OverlayOwner owner,
                   const std::vector<machine::OverlayItem>& items) override;

 private:
  // The next input the page has queued, or nothing when there is none; the page's requests
  // are carried out on the way.
  std::optional<machine::InputEvent> TakePageInput();
  // Scales the frame's rectangles `changes` (all of it when the picture's size changed) and
  // hands the picture's pixels they reach to the page.
  void Show(const std::vector<machine::Area>& changes);

  platform::Clock& clock_;
  machine::HostRequests& requests_;
  // The last frame presented, kept to show it anew at another size.
  std::unique_ptr<machine::RgbFrame> frame_;
  std::vector<machine::Area> changes_;
  std::optional<machine::PictureScaler> scaler_;
  // The picture as the canvas takes it: RGBA, every pixel opaque.
  std::vector<uint8_t> rgba_;
};

}  // namespace host
