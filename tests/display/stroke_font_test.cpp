// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/stroke_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "display/graphics.h"

namespace display {
namespace {

using machine::kPlaneHeight;
using machine::kPlaneWidth;

// Draws single glyphs and whole numbers with the stroke font's macros and then measures, pictures
// or compares the pixels they leave. Each case clears the plane, puts the pen at its start in a
// colour that leaves no mark on the background, and runs the macros. Both the pixels and the pen
// are checked, because the place where one glyph leaves the pen is the origin of the next, and a
// wrong advance would shift all that follows.
constexpr int kPenX = 100;
constexpr int kPenY = 100;

// The smallest rectangle around the painted pixels. The minimums start past the last column and
// row and the maximums at -1, so the first pixel found replaces all four. While empty() is true
// they are not coordinates.
struct Extent {
  int min_x = kPlaneWidth, max_x = -1, min_y = kPlaneHeight, max_y = -1;
  int count = 0;
  bool empty() const { return count == 0; }
};

Extent Measure(const machine::GraphicsPlane& plane) {
  Extent e;
  for (int y = 0; y < kPlaneHeight; ++y) {
    for (int x = 0; x < kPlaneWidth; ++x) {
      // Colour 0 is taken as background, so whatever is to be measured has to be drawn in another
      // colour.
      if (plane.At(x, y) == 0) continue;
      ++e.count;
      e.min_x = std::min(e.min_x, x);
      e.max_x = std::max(e.max_x, x);
      e.min_y = std::min(e.min_y, y);
      e.max_y = std::max(e.max_y, y);
    }
  }
  return e;
}

class StrokeFontTest : public ::testing::Test {
 protected:
  std::unique_ptr<machine::GraphicsPlane> plane = std::make_unique<machine::GraphicsPlane>();
  Graphics g{*plane};

  void SetUp() override { g.SetPoint({kPenX, kPenY}, 0); }

  // The 16 glyph rows (6 above to 9 below the pen row), columns 0..11 right of the pen.
  std::vector<std::string> Picture() const {
    std::vector<std::string> rows;
    for (int y = kPenY - 6; y <= kPenY + 9; ++y) {
      std::string row;
      // The first character of a row is the pen's own column, so "..#######..." stands for the
      // columns from pen + 2 to pen + 8.
      for (int x = kPenX; x < kPenX + 12; ++x) row += plane->At(x, y) != 0 ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(StrokeFontTest, EveryGlyphKeepsToItsCellAndAdvancesOnThePenRow) {
  for (const Glyph& glyph : kGlyphs) {
    SCOPED_TRACE(testing::Message() << "'" << glyph.character << "'");
    plane->pixels.fill(0);
    g.SetPoint({kPenX, kPenY}, 0);
    // The macro colour stays set between RunDrawMacro calls, so the glyph's macro that follows
    // draws in colour 9.
    g.RunDrawMacro("C9");
    g.RunDrawMacro(glyph.macro);
    // Adding 0.0 makes the sum a double. The advance is not a constant, and an int that is not
    // constant would be a narrowing conversion inside the braces.
    EXPECT_EQ(g.Pen(), (Point{kPenX + glyph.advance + 0.0, kPenY}));
    const Extent e = Measure(*plane);
    if (glyph.character == ' ') {
      EXPECT_TRUE(e.empty());
    } else if (glyph.character == '-') {
      EXPECT_EQ(e.min_y, kPenY - 1);
      EXPECT_EQ(e.max_y, kPenY);
      EXPECT_EQ(e.min_x, kPenX + 2);
      EXPECT_EQ(e.max_x, kPenX + 8);
      // Columns 2 to 8 are 7 pixels in each of two rows, so together with the limits above a count
      // of 14 leaves no gap.
      EXPECT_EQ(e.count, 14);  // two full rows
    } else {
      EXPECT_EQ(e.min_y, kPenY - 6);
      EXPECT_EQ(e.max_y, kPenY + 9);
      EXPECT_GE(e.min_x, kPenX + 1);
      EXPECT_LE(e.max_x, kPenX + glyph.advance);
    }
  }
}

TEST_F(StrokeFontTest, GlyphStrokesAreThoseOfTheirMacros) {
  struct PictureCase {
    char character;
    std::vector<std::string> rows;
  };
  const std::string plain_one = ".....#......";
  const std::string plain_zero = "...#.......#";
  const std::string blank = "............";
  const PictureCase cases[] = {
      {'1',
       {".....#......", "....##......", "...#.#......", plain_one, plain_one, plain_one, plain_one,
        plain_one, plain_one, plain_one, plain_one, plain_one, plain_one, plain_one, plain_one,
        "...#####...."}},
      {'0',
       {".....#####..", "....#.....#.", plain_zero, plain_zero, plain_zero, plain_zero, plain_zero,
        plain_zero, plain_zero, plain_zero, plain_zero, plain_zero, plain_zero, plain_zero,
        "....#.....#.", ".....#####.."}},
      {'-',
       {blank, blank, blank, blank, blank, "..#######...", "..#######...", blank, blank, blank,
        blank, blank, blank, blank, blank, blank}},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.character << "'");
    plane->pixels.fill(0);
    g.SetPoint({kPenX, kPenY}, 0);
    g.RunDrawMacro("C1");
    // FindGlyph returns an optional, and using -> on an empty one is undefined, so the cases may
    // list only characters the font has.
    g.RunDrawMacro(FindGlyph(c.character)->macro);
    EXPECT_EQ(Picture(), c.rows);
  }
  EXPECT_FALSE(FindGlyph('x').has_value());
  EXPECT_FALSE(FindGlyph('+').has_value());
}

struct NumberCase {
  int16_t value;
  const char* text;  // what DrawNumber writes
  int advance;
};

// The advance is the sum over all glyphs, including the blank in front of numbers that are not
// negative. From " 100" and " 0", 37 - 17 = 20 is left for a '1' and a '0', so of the 30 for "-10"
// the minus sign takes 10. The value -32768 is the int16_t minimum, and its positive counterpart
// does not fit that type.
const NumberCase kNumbers[] = {
    {0, " 0", 17},         {-10, "-10", 30}, {100, " 100", 37},
    {7, " 7", 16},         {-5, "-5", 21},   {-32768, "-32768", 62},
    {32767, " 32767", 57}, {90, " 90", 28},  {2048, " 2048", 48},
};

TEST_F(StrokeFontTest, DrawNumberAdvancesThePenAlongItsRow) {
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(c.value);
    plane->pixels.fill(0);
    g.SetPoint({kPenX, kPenY}, 0);
    DrawNumber(g, c.value, 12);
    EXPECT_EQ(g.Pen(), (Point{kPenX + c.advance + 0.0, kPenY}));
    EXPECT_EQ(NumberAdvance(c.value), c.advance);
    const Extent e = Measure(*plane);
    if (c.value < 0) {
      EXPECT_EQ(e.min_x, kPenX + 2);  // the minus sign starts at the pen
    } else {
      EXPECT_GE(e.min_x, kPenX + 7);  // the blank first
    }
    EXPECT_LE(e.max_x, kPenX + c.advance);
    EXPECT_EQ(e.min_y, kPenY - 6);
    EXPECT_EQ(e.max_y, kPenY + 9);
  }
}

TEST_F(StrokeFontTest, DrawNumberWritesSignThenDigitsWithoutLeadingZeros) {
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(NumberText(c.value), c.text);
    // The reference is drawn glyph by glyph on a plane of its own. The comparison covers the
    // colour of every pixel, so a digit shifted by a single column is noticed.
    auto expected = std::make_unique<machine::GraphicsPlane>();
    Graphics e{*expected};
    e.SetPoint({kPenX, kPenY}, 0);
    e.RunDrawMacro("C12");
    for (const char* p = c.text; *p != '\0'; ++p) e.RunDrawMacro(FindGlyph(*p)->macro);

    plane->pixels.fill(0);
    g.SetPoint({kPenX, kPenY}, 0);
    DrawNumber(g, c.value, 12);
    EXPECT_TRUE(plane->pixels == expected->pixels);
  }
}

TEST_F(StrokeFontTest, ANumberFromAPenBetweenPixelsKeepsItsShape) {
  // Halves go to the even pixel; the glyphs are drawn whole from there.
  struct PenCase {
    Point pen;
    int x, y;  // the pixel the pen lands on
  };
  // 100.5 goes down to 100, while 101.5 and 99.5 go up to 102 and 100, each to the even neighbour.
  // 99.6 and 100.4 are not ties and take the nearest pixel.
  const PenCase pens[] = {
      {{100.5, 100.5}, 100, 100}, {{101.5, 99.5}, 102, 100}, {{99.6, 100.4}, 100, 100}};
  for (int16_t value : {int16_t{-9876}, int16_t{12345}, int16_t{0}}) {
    auto expected = std::make_unique<machine::GraphicsPlane>();
    Graphics e{*expected};
    for (const PenCase& c : pens) {
      SCOPED_TRACE(testing::Message() << value << " from " << c.pen.x << "," << c.pen.y);
      expected->pixels.fill(0);
      e.SetPoint({static_cast<double>(c.x), static_cast<double>(c.y)}, 0);
      DrawNumber(e, value, 5);
      plane->pixels.fill(0);
      g.SetPoint(c.pen, 0);
      DrawNumber(g, value, 5);
      EXPECT_TRUE(plane->pixels == expected->pixels);
      // The pen ends where one that started on the whole pixel ends, so the fraction is gone and
      // cannot add up over the digits.
      EXPECT_EQ(g.Pen(), e.Pen());
      EXPECT_EQ(g.Pen().y, c.y);
    }
  }
}

TEST_F(StrokeFontTest, DrawNumberPaintsOnlyInItsColour) {
  // 28 and -1 wrap to 12 and 15. Colour 0 has to be painted like the others, which shows only
  // because the background is not 0.
  const std::pair<int, uint8_t> cases[] = {{12, 12}, {0, 0}, {15, 15}, {28, 12}, {-1, 15}};
  for (auto [colour, index] : cases) {
    SCOPED_TRACE(colour);
    plane->pixels.fill(3);  // a background the digits are not drawn in
    // Placing the pen paints its pixel, so the background's own colour is used to avoid a spot
    // that would be counted as drawn.
    g.SetPoint({kPenX, kPenY}, 3);
    DrawNumber(g, -88, colour);
    int drawn = 0;
    for (uint8_t p : plane->pixels) {
      if (p != 3) {
        EXPECT_EQ(p, index);
        ++drawn;
      }
    }
    if (index != 3) {
      // The minus sign is just 14 pixels, so a count above 60 needs the digits as well.
      EXPECT_GT(drawn, 60);
    }
  }
}

}  // namespace
}  // namespace display
