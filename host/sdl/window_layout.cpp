// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/sdl/window_layout.h"

#include <algorithm>

#include "machine/graphics_plane.h"

namespace host {

int StripTextHeight(int height) {
  const int text = std::max(kMinTextPixels, height / 36);
  return text + (text & 1);
}

namespace {

int MarginOf(int text_height) {
  return std::max(2, text_height / 4);
}

}  // namespace

int StripHeight(int height) {
  const int text = StripTextHeight(height);
  const int margin = MarginOf(text);
  return kStripRows * (text + margin) + margin;
}

WindowLayout LayOutWindow(int width, int height) {
  WindowLayout layout;
  layout.text_height = StripTextHeight(height);
  layout.margin = MarginOf(layout.text_height);
  layout.line_height = layout.text_height + layout.margin;
  if (width <= 0 || height <= 0) return layout;
  const int strip = std::min(StripHeight(height), height);
  layout.picture = machine::FitPicture(width, height - strip);
  if (layout.picture.w == 0) {
    // No room for a picture: the strip alone, across the output's bottom.
    layout.picture = {};
    layout.strip = {0, height - strip, width, strip};
    return layout;
  }
  // The picture with the strip under it, together centred.
  const int top = (height - (layout.picture.h + strip)) / 2;
  layout.picture.y = top;
  layout.strip = {layout.picture.x, top + layout.picture.h, layout.picture.w, strip};
  return layout;
}

std::pair<int, int> WindowForPicture(int picture_width, int picture_height) {
  // The strip's height follows the window's, which includes the strip: taken again from
  // each height it gives until the two agree (it grows with the height in steps, so that
  // comes within a few turns).
  int height = picture_height;
  for (int turn = 0; turn < 8; ++turn) {
    const int next = picture_height + StripHeight(height);
    if (next == height) break;
    height = next;
  }
  return {picture_width, height};
}

std::pair<int, int> FirstWindowSize(int usable_width, int usable_height) {
  const int width = usable_width * 9 / 10;
  const int height = usable_height * 9 / 10;
  std::pair<int, int> shape = machine::FitShape(width, std::max(0, height - StripHeight(height)));
  if (shape.first < machine::kPlaneWidth) shape = {machine::kPlaneWidth, machine::kPlaneHeight};
  return WindowForPicture(shape.first, shape.second);
}

}  // namespace host
