#pragma once
// What the event loop needs of a front end: the next input, and a place to show frames. A
// front end only translates: what a key does (F11, F12 included) is the program's.

#include <bitset>
#include <optional>
#include <string>

#include "machine/graphics_plane.h"
#include "machine/input_event.h"
#include "platform/clock.h"
#include "platform/status.h"

namespace machine {

inline constexpr platform::Nanos kNoDeadline = INT64_MAX;

// A set of a frame's scan lines, 0 the top one.
using ChangedRows = std::bitset<kPlaneHeight>;

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Waits for the next input until `deadline` on the program's clock. Returns nothing when
  // the deadline has come without input (the clock then reads at least `deadline`).
  // Never spins: it sleeps (or, on a virtual clock, jumps) until input or the deadline.
  virtual std::optional<InputEvent> WaitEvent(platform::Nanos deadline) = 0;
  // Shows a composited frame. Called only when the planes changed.
  virtual void Present(const RgbFrame& frame) = 0;
  // Shows a frame of which only the scan lines in `changed` differ from the last frame
  // shown, so a front end can redraw just those. By default it shows the whole frame.
  virtual void PresentChanged(const RgbFrame& frame, const ChangedRows& changed) {
    (void)changed;
    Present(frame);
  }
  // False for a front end that shows nothing by itself (a headless run): the loop then
  // composites a frame only when someone asks for the screen.
  virtual bool WantsEveryFrame() const { return true; }
  // Switches between a window and the full screen. Front ends without a window do nothing.
  virtual platform::Status ToggleFullScreen() { return platform::Status::Ok(); }
  // A script line that the program cannot carry out (an unknown control, say): the run
  // stops with a message naming the line. Front ends without a script ignore it.
  virtual void ScriptError(int line, const std::string& message) { (void)line, (void)message; }
};

}  // namespace machine
