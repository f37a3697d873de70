// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Turns the two planes into the picture on the screen.

#include <cstdint>
#include <memory>

#include "machine/front_end.h"
#include "machine/graphics_plane.h"
#include "machine/text_plane.h"

namespace machine {

// Draws the graphics plane through the palette, then every text cell over it. A cell with
// an opaque background fills its 8 x 16 pixels (16 x 16 for a full-width character) in that
// colour and draws the glyph's set pixels in its foreground; a transparent cell draws only
// the glyph's set pixels. Colour numbers above 15 show as their low four bits. A lead cell
// (not empty) followed by a trail cell is one full-width character in the lead's colours;
// a lone half of a pair shows as a single-byte cell (the empty box).
//
// Work per frame is kept within a few times that of copying it: the picture is put
// together one scan line at a time in palette indices, a text cell's line as one 64-bit
// word, and each line then goes through the palette with AVX2 or SSSE3 byte shuffles where
// the processor has them (through a table of pixel pairs otherwise).
enum class PaletteKernel { kPortable, kSsse3, kAvx2, kFastest };
void Composite(const GraphicsPlane& graphics, const TextPlane& text, RgbFrame& frame,
               PaletteKernel kernel = PaletteKernel::kFastest);

// The same for the scan lines set in `lines` only; the others of `frame` stay as they are.
void CompositeLines(const GraphicsPlane& graphics, const TextPlane& text, const ChangedRows& lines,
                    RgbFrame& frame, PaletteKernel kernel = PaletteKernel::kFastest);

// The kernel Composite uses when asked for `wanted`: that one or, where the processor lacks
// it, the fastest it has.
PaletteKernel AvailableKernel(PaletteKernel wanted);

// Composites and presents a frame only when a plane changed since the last frame it
// presented, told by the planes' generation counters, and then only the scan lines whose
// text row or graphics line differ from the planes it composited last: a reading that
// changes a few cells and a band of the gauge costs little more than a copy of the frame.
class FramePresenter {
 public:
  FramePresenter();

  // Composites when a plane changed, and presents the frame, with the scan lines that
  // changed, when it differs from the last one presented. Returns true when it presented.
  bool Update(const GraphicsPlane& graphics, const TextPlane& text, FrontEnd& front_end);
  // The next Update presents whatever the generations say (after a window was re-created,
  // say).
  void Invalidate() { valid_ = false; }
  // The last composited frame.
  const RgbFrame& frame() const { return *frame_; }

 private:
  std::unique_ptr<RgbFrame> frame_;          // 768 000 bytes: kept off the stack
  std::unique_ptr<RgbFrame> scratch_;        // the changed lines, compared with the last presented
  std::unique_ptr<GraphicsPlane> graphics_;  // the planes last composited
  std::unique_ptr<TextPlane> text_;
  bool valid_ = false;
  uint64_t graphics_generation_ = 0;
  uint64_t text_generation_ = 0;
};

}  // namespace machine
