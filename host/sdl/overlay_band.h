// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The host's overlay at the window's resolution: where its items go and their pixels. No
// SDL here: the window front end hands in the picture's place and a pixel buffer.
//
// The message band (OverlayItem::Place::kBand) stands in the black bars below the picture
// where they are at least one line high, else over the picture's bottom text row (its last
// 1/25), growing upward when there is more to say than one line holds. Its text is the
// program's font (Unifont) scaled to at least one text row of the shown picture and at
// least kMinTextPixels; each item wraps at whole characters, the items in the order given
// from the top, and where they do not all fit, those first in the order.
// Corner items with a QR code (the share's address) stand in the picture's top right corner,
// the code two thirds of the picture's height; corner items of text alone (the share's
// badge) in a top corner of the black bars where they hold it, else over the picture's top
// left, where the main window has no control.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/front_end.h"
#include "machine/picture_scale.h"

namespace host {

inline constexpr int kMinTextPixels = 20;

// One item placed: its block in output pixels, its text wrapped into lines (Shift-JIS).
struct PlacedItem {
  uint64_t id = 0;
  size_t index = 0;  // of the item among those planned
  machine::OverlayItem::Look look = machine::OverlayItem::Look::kInform;
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<std::string> lines;
  int modules_wide = 0;
  const std::vector<uint8_t>* modules = nullptr;  // the item's, while the plan lives
  int module_pixels = 0;
  int line_height = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

struct OverlayPlan {
  int text_height = 0;  // pixels of one line's glyphs
  int line_height = 0;  // with the space around them
  std::vector<PlacedItem> items;
  // The rectangle that holds every item (empty when there is none).
  int x = 0, y = 0, w = 0, h = 0;
};

// The glyph height for a picture `picture_height` pixels high: a text row of it, at least
// kMinTextPixels.
int OverlayTextHeight(int picture_height);

// Places `items` (pointers into the caller's, which must outlive the plan) for the picture
// at `picture` in an output of `width` x `height`.
OverlayPlan PlanOverlay(const machine::PictureRect& picture, int width, int height,
                        const std::vector<const machine::OverlayItem*>& items);

// The item at output pixel (x, y), or nothing.
std::optional<uint64_t> OverlayItemAt(const OverlayPlan& plan, int x, int y);
// The same item by its index among those planned, or nothing.
std::optional<size_t> OverlayIndexAt(const OverlayPlan& plan, int x, int y);

// Draws every item of the plan into `out`, the output pixel (plan.x, plan.y) at `out`,
// `pitch` bytes a row; pixels of the plan's rectangle outside any item are left alone.
void DrawOverlay(const OverlayPlan& plan, const machine::PixelLayout& layout, uint8_t* out,
                 int pitch);

}  // namespace host
