// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/text_plane.h"

#include <gtest/gtest.h>

#include <string>

namespace machine {
namespace {

// The row as letters: S single, L lead, T trail, '.' empty.
std::string Parts(const TextPlane& plane, int row, int from, int to) {
  std::string s;
  for (int c = from; c < to; ++c) {
    const TextCell& cell = plane.At(c, row);
    if (cell.byte == 0) {
      s += '.';
    } else {
      s += cell.part == CellPart::kSingle ? 'S' : cell.part == CellPart::kLead ? 'L' : 'T';
    }
  }
  return s;
}

TEST(TextPlaneTest, PutWritesCellsWithColoursAndParts) {
  TextPlane plane;
  const uint64_t before = plane.generation;
  // "Aあ" then a half-width katakana (single byte although >= 0x80).
  EXPECT_EQ(plane.Put(3, 2, "A\x82\xA0\xB1", 14, 1), 4);
  EXPECT_GT(plane.generation, before);
  EXPECT_EQ(plane.At(3, 2), (TextCell{'A', 14, 1, CellPart::kSingle}));
  EXPECT_EQ(plane.At(4, 2), (TextCell{0x82, 14, 1, CellPart::kLead}));
  EXPECT_EQ(plane.At(5, 2), (TextCell{0xA0, 14, 1, CellPart::kTrail}));
  EXPECT_EQ(plane.At(6, 2), (TextCell{0xB1, 14, 1, CellPart::kSingle}));
  EXPECT_EQ(plane.At(7, 2), TextCell{});
}

TEST(TextPlaneTest, FullWidthCharacterThatDoesNotFitIsLeftOut) {
  struct Case {
    int col;
    int max_cells;
    const char* text;
    int written;
    const char* parts;  // cells col..col+3
  };
  const Case cases[] = {
      {0, 3, "\x82\xA0\x82\xA2", 2, "LT.."},  // the second one would need cells 2-3
      {0, 1, "\x82\xA0", 0, "...."},
      {0, 3, "a\x82\xA0", 3, "SLT."},
      {76, 80, "a\x82\xA0\x82\xA2", 3, "SLT."},  // the plane edge cuts too
      {77, 80, "\x82\xA0\x82\xA2", 2, "LT."},
      {0, 80, "ab\x82", 3, "SSS."},  // a lead byte at the end stays a single cell
  };
  for (const Case& c : cases) {
    TextPlane plane;
    EXPECT_EQ(plane.Put(c.col, 0, c.text, 15, 0, c.max_cells), c.written) << c.col << c.text;
    const int to = std::min(kTextCols, c.col + 4);
    EXPECT_EQ(Parts(plane, 0, c.col, to), c.parts) << c.col << " " << c.max_cells;
  }
}

TEST(TextPlaneTest, OverwritingHalfAPairClearsTheOtherHalf) {
  TextPlane plane;
  plane.Put(0, 0, "\x82\xA0\x82\xA2\x82\xA4", 15, 0);  // LTLTLT
  plane.Put(1, 0, "xy", 15, 0);  // writes over T of the first, L of the second
  EXPECT_EQ(Parts(plane, 0, 0, 6), ".SS.LT");
  EXPECT_EQ(plane.At(0, 0).bg, 0);  // the orphan keeps its colours
}

TEST(TextPlaneTest, OutsideThePlaneWritesNothing) {
  TextPlane plane;
  const uint64_t before = plane.generation;
  EXPECT_EQ(plane.Put(0, -1, "a", 15, 0), 0);
  EXPECT_EQ(plane.Put(0, kTextRows, "a", 15, 0), 0);
  EXPECT_EQ(plane.Put(kTextCols, 0, "a", 15, 0), 0);
  EXPECT_EQ(plane.Put(-1, 0, "a", 15, 0), 0);
  EXPECT_EQ(plane.Put(0, 0, "", 15, 0), 0);
  EXPECT_EQ(plane.generation, before);
  EXPECT_EQ(plane.Put(78, 24, "abc", 15, 0), 2);
}

}  // namespace
}  // namespace machine
