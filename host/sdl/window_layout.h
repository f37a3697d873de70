// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the picture and the host's strip go in the window (or on the screen, in full
// screen). No SDL here.
//
// The strip holds the host's messages and badges, kStripRows lines, right under the picture
// and as wide as it. It is there always, message or not, so that the picture never changes
// size when a note comes and goes: it takes the black bars above and below the picture where
// they are tall enough, else the picture is scaled down (by area, machine/picture_scale.h)
// to leave room for it. Picture and strip stand together, centred in the output; the strip
// never covers a pixel of the picture.

#include <utility>

#include "machine/picture_scale.h"

namespace host {

inline constexpr int kStripRows = 3;
// The smallest glyph height of the host's texts, in output pixels.
inline constexpr int kMinTextPixels = 20;

struct WindowLayout {
  machine::PictureRect picture;  // empty when the output is too small for it
  machine::PictureRect strip;    // right below the picture
  int text_height = 0;           // the strip's glyphs, even
  int margin = 0;                // the space around a line
  int line_height = 0;           // one line of the strip: the glyphs and a margin
};

// The glyph height of the host's texts in an output `height` pixels high: about a 36th of
// it, at least kMinTextPixels, even (so that a half-width character is exactly half a
// full-width one).
int StripTextHeight(int height);
// The strip's height in an output `height` pixels high.
int StripHeight(int height);

// The picture and the strip in an output of `width` x `height` pixels.
WindowLayout LayOutWindow(int width, int height);

// The window that shows the picture at `picture_width` x `picture_height` with the strip
// under it, no bars.
std::pair<int, int> WindowForPicture(int picture_width, int picture_height);

// The window's first size on a screen whose usable area (the desktop less its panels) is
// `usable_width` x `usable_height`: the picture as large as its 16:10 shape allows, in whole
// steps of 16 x 10, with the strip under it within 90 % of that area; never below the
// picture's own size with the strip.
std::pair<int, int> FirstWindowSize(int usable_width, int usable_height);

}  // namespace host
