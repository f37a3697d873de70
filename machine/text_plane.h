// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The text plane: 80 x 25 cells over the graphics plane. A cell holds one byte of a
// Shift-JIS text: a single-byte character, or the lead or trail half of a full-width one.
// A full-width character is drawn 16 x 16 across its lead cell and the trail cell after
// it, in the lead cell's colours. A cell whose background is kTransparent lets the
// graphics plane show through around its glyph; an empty cell (byte 0) draws no glyph.

#include <array>
#include <cstdint>
#include <string_view>

namespace machine {

inline constexpr int kTextCols = 80;
inline constexpr int kTextRows = 25;
inline constexpr uint8_t kTransparent = 0xFF;

enum class CellPart : uint8_t { kSingle, kLead, kTrail };

struct TextCell {
  uint8_t byte = 0;  // 0 = no character
  uint8_t fg = 15;
  uint8_t bg = kTransparent;  // 0..15 or kTransparent
  CellPart part = CellPart::kSingle;
  friend bool operator==(const TextCell&, const TextCell&) = default;
};

struct TextPlane {
  std::array<TextCell, kTextCols * kTextRows> cells{};
  uint64_t generation = 0;  // bumped by every change

  TextCell& At(int col, int row) { return cells[row * kTextCols + col]; }
  const TextCell& At(int col, int row) const { return cells[row * kTextCols + col]; }
  void Clear() {
    cells.fill(TextCell{});
    ++generation;
  }
  // Writes a Shift-JIS text from (col, row) to the right, cell by cell, cut at the plane's
  // edge and at `max_cells`; a full-width character that would not fit whole is left out.
  // Returns the number of cells written.
  int Put(int col, int row, std::string_view sjis, uint8_t fg, uint8_t bg,
          int max_cells = kTextCols);
};

}  // namespace machine
