// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/text_plane.h"

#include <algorithm>

#include "machine/sjis.h"

namespace machine {

namespace {

// A pair whose other half was overwritten is no longer a character: the orphan becomes an
// empty cell, keeping its colours, so the compositor never pairs unrelated bytes.
void ClearOrphan(TextCell& cell) {
  cell.byte = 0;
  cell.part = CellPart::kSingle;
}

}  // namespace

int TextPlane::Put(int col, int row, std::string_view sjis, uint8_t fg, uint8_t bg, int max_cells) {
  if (row < 0 || row >= kTextRows || col < 0 || col >= kTextCols || max_cells <= 0) return 0;
  const int limit = std::min(kTextCols, col + max_cells);
  int c = col;
  size_t i = 0;
  while (i < sjis.size() && c < limit) {
    const auto b = static_cast<uint8_t>(sjis[i]);
    if (CharLength(sjis, i) == 2) {
      if (c + 2 > limit) break;  // the whole character or nothing
      At(c, row) = {b, fg, bg, CellPart::kLead};
      At(c + 1, row) = {static_cast<uint8_t>(sjis[i + 1]), fg, bg, CellPart::kTrail};
      c += 2;
      i += 2;
    } else {
      // A lead byte without its trail at the end of the text stays a single cell; the
      // font has no glyph for it and shows an empty box.
      At(c, row) = {b, fg, bg, CellPart::kSingle};
      c += 1;
      i += 1;
    }
  }
  const int written = c - col;
  if (written == 0) return 0;
  if (col > 0 && At(col - 1, row).part == CellPart::kLead) ClearOrphan(At(col - 1, row));
  if (c < kTextCols && At(c, row).part == CellPart::kTrail) ClearOrphan(At(c, row));
  ++generation;
  return written;
}

}  // namespace machine
