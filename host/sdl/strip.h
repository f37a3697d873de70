// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The host's overlay at the window's resolution: what goes in the strip
// (host/sdl/window_layout.h says where the strip is), what is opened over the picture, and
// their pixels. No SDL here: the window front end hands in the layout and a pixel buffer.
//
// The strip shows the messages as their owner lists them (the faults newest first, then
// the notes), one a line, at most kStripRows, each cut with "…" where it is longer than
// the line; every line has its × at the right. Where more stand, a column at the strip's
// right counts them ("ほか 2 件"); the share's badge (a share's item of text alone) stands
// at the top of that column. The text is the program's font (Unifont) scaled to the
// layout's text height.
// Opened by the teacher, over the picture's bottom and rising from the strip: a message
// whole (a click on its line), or the list of those counted (a click on the count). A
// share's item with a QR code stands over the picture's top right, the code two thirds of
// the picture's height, until it is clicked away.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/sdl/window_layout.h"
#include "machine/front_end.h"
#include "machine/picture_scale.h"

namespace host {

// What a click on the overlay does.
struct OverlayHit {
  enum class Kind {
    kNothing,  // on the strip or an opened panel, where nothing answers: it goes no further
    kOpen,     // a message's line: opens it whole, or closes it when it is open
    kDismiss,  // a message's ×
    kList,     // the count: opens the list of the messages counted, or closes it
    kShare,    // a share's item (its QR code): takes it away
  };
  Kind kind = Kind::kNothing;
  uint64_t id = 0;   // the message's (kOpen, kDismiss)
  size_t index = 0;  // the item's among the share's items given (kShare)
  friend bool operator==(const OverlayHit&, const OverlayHit&) = default;
};

// What the teacher has opened over the picture.
struct Opened {
  enum class Kind { kNone, kMessage, kList };
  Kind kind = Kind::kNone;
  uint64_t id = 0;  // the message's (kMessage)
  friend bool operator==(const Opened&, const Opened&) = default;
};

// One block of the overlay: its place in output pixels, its text in lines (Shift-JIS).
struct PlacedItem {
  enum class Tint {
    kNote,   // light grey on near black
    kFault,  // white on the palette's red: something the teacher must act on
    kBlack,  // the ground of an opened panel
  };
  OverlayHit hit;
  Tint tint = Tint::kNote;
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<std::string> lines;
  bool centred = false;  // the lines centred across (a ×), else from the left margin
  int modules_wide = 0;
  const std::vector<uint8_t>* modules = nullptr;  // the item's, while the plan lives
  int module_pixels = 0;
  int line_height = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

struct OverlayPlan {
  int text_height = 0;  // pixels of one line's glyphs
  int margin = 0;       // the space left and right of a line
  machine::PictureRect strip;
  // The messages on the strip's lines, and those counted beyond them.
  size_t on_strip = 0;
  size_t counted = 0;
  std::vector<PlacedItem> items;  // in drawing order: a later one lies over an earlier one
  // The rectangle that holds every item (empty when there is none).
  int x = 0, y = 0, w = 0, h = 0;
};

// Plans the overlay for `layout` in an output of `width` x `height`: `messages` in their
// owner's order, `share` the share's items standing, `opened` what the teacher opened
// (ignored where it no longer stands). The items must outlive the plan.
OverlayPlan PlanOverlay(const WindowLayout& layout, int width, int height,
                        const std::vector<const machine::OverlayItem*>& messages,
                        const std::vector<const machine::OverlayItem*>& share,
                        const Opened& opened = {});

// What a click at output pixel (x, y) does: the topmost item's, nothing on the strip
// between items; no value off the overlay and the strip (the click is the picture's).
std::optional<OverlayHit> OverlayHitAt(const OverlayPlan& plan, int x, int y);

// Paragraphs wrapped to an output of `width` x `height` from its top, each in its own block,
// as a notice shows them.
OverlayPlan PlanParagraphs(int width, int height, const std::vector<std::string>& paragraphs);

// Draws every item of the plan into `out`, the output pixel (plan.x, plan.y) at `out`,
// `pitch` bytes a row; pixels of the plan's rectangle outside any item are left alone.
void DrawOverlay(const OverlayPlan& plan, const machine::PixelLayout& layout, uint8_t* out,
                 int pitch);

}  // namespace host
