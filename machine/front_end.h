// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the event loop needs of a front end: the next input, and a place to show frames. A
// front end only translates: what a key does (F11, F12 included) is the program's. What a
// front end asks of the program beyond input (a headless script's `state`, the page's
// request for a screenshot) goes through HostRequests, which the program implements.

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/graphics_plane.h"
#include "machine/input_event.h"
#include "platform/clock.h"
#include "platform/status.h"

namespace machine {

inline constexpr platform::Nanos kNoDeadline = INT64_MAX;

// A set of a frame's scan lines, 0 the top one.
using ChangedRows = std::bitset<kPlaneHeight>;

// What the host shows over the picture at the screen's own resolution: its messages, the
// class share's address with its QR code. A front end draws it beside or over the picture,
// never into the 640 x 400 frame, so screenshots, golden screens and the share's viewers
// hold only what the machine drew; a click on an item never reaches the picture.
struct OverlayItem {
  enum class Place {
    kBand,    // the host's messages: in the window's strip under the picture, the list's
              // first item at the top
    kCorner,  // a QR code over the picture's top right; text alone (a badge) in the strip
  };
  enum class Look {
    kInform,  // light text on dark
    kFault,   // white on red: something the teacher must act on
  };
  uint64_t id = 0;  // the same while the item stands; each new item has a new one
  Place place = Place::kBand;
  Look look = Look::kInform;
  std::string text;  // UTF-8, one paragraph, wrapped where it is wider than its place
  // A square picture shown with the text (a QR code): `modules_wide` rows of `modules_wide`
  // modules, the top row first, 1 for dark; none when modules_wide is 0.
  int modules_wide = 0;
  std::vector<uint8_t> modules;
  // Goes at the next key or click (the share's code). That key or click is the front end's:
  // it goes no further, to the picture or the program, except the keys the host itself
  // answers (F9, F11, F12), which take nothing away.
  bool goes_at_input = false;
};

// Who an overlay's items belong to: each owner sets its own items, the others' stay.
//   kMessages: the host's messages, a finished list in the order to draw it (the voice,
//     app/host_voice.h, decides what stands, fades and is replaced); a click on one comes
//     back to the program as InputEvent::kDismissMessage with the item's id, and the line
//     goes when the owner hands a list without it.
//   kShare: the share's address and badge; a click takes an item away at once.
enum class OverlayOwner { kMessages, kShare };

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Waits for the next input until `deadline` on the program's clock. Returns nothing when
  // the deadline has come without input (the clock then reads at least `deadline`), or
  // when the front end has carried out something itself that may have changed the
  // program (a headless script's click), so that the loop first runs what fell due.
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
  // Sets what `owner` shows over the picture, in place of what it showed before; a share's
  // item that keeps its id keeps whether it was clicked away. Front ends that show nothing
  // ignore it.
  virtual void ShowOverlay(OverlayOwner owner, const std::vector<OverlayItem>& items) {
    (void)owner, (void)items;
  }
  // False for a front end that shows nothing by itself (a headless run): the loop then
  // composites a frame only when someone asks for the screen.
  virtual bool WantsEveryFrame() const { return true; }
  // Switches between a window and the full screen. Front ends without a window do nothing.
  virtual platform::Status ToggleFullScreen() { return platform::Status::Ok(); }
};

// What a front end may ask of the program besides input. A front end calls these from
// WaitEvent, between two inputs, when the screen is drawn for what has happened so far.
class HostRequests {
 public:
  virtual ~HostRequests() = default;
  // The shared state and every control's visible properties as JSON, written to `path`.
  virtual platform::Status WriteState(const std::string& path) = 0;
  // The composited screen as a 640 x 400 RGB PNG, written to `path`.
  virtual platform::Status WriteScreenshot(const std::string& path) = 0;
  // What dropping the file at `path` onto the window does.
  virtual void Drop(const std::string& path) = 0;
  // The state file's value under `key` ("SampleCount") now, true and false as 1 and 0, or
  // nothing when the state has no number there.
  virtual std::optional<double> StateNumber(const std::string& key) = 0;
  // Shows again the run that was being recorded at `path` when the program last ended
  // without its quit (the page reloaded, the tab or the computer crashed), stopped; the
  // next start goes on in that same file.
  virtual void Resume(const std::string& path) = 0;
};

}  // namespace machine
