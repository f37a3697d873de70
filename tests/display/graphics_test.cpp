// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace display {
namespace {

using machine::kPlaneHeight;
using machine::kPlaneWidth;
using Px = std::pair<int, int>;  // (x, y)

// Draws through a Graphics object onto a machine::GraphicsPlane and compares the pixels with sets
// worked out beforehand or with rules they must obey. The plane is read back as the set of
// coordinates whose colour is not 0, so drawing in colour 0 counts as leaving no mark. The fixture
// holds one plane and one Graphics for a whole test, so the viewport, world window, pen and macro
// colour carry over from step to step. Many tests therefore clear the pixels between steps and set
// the pen or the viewport again where it matters.
std::set<Px> Painted(const machine::GraphicsPlane& plane) {
  std::set<Px> out;
  for (int y = 0; y < kPlaneHeight; ++y) {
    for (int x = 0; x < kPlaneWidth; ++x) {
      if (plane.At(x, y) != 0) out.insert({x, y});
    }
  }
  return out;
}

class GraphicsTest : public ::testing::Test {
 protected:
  // The plane has to be declared before the Graphics object: members are constructed in
  // declaration order, and the Graphics object is built from *plane.
  std::unique_ptr<machine::GraphicsPlane> plane = std::make_unique<machine::GraphicsPlane>();
  Graphics g{*plane};

  // The chart's coordinates: one world unit per pixel, offset 100 to the right.
  void UseChart() {
    // Both ends belong to the viewport, which makes it 401 columns by 400 rows, the size the
    // clipping test expects of a full fill.
    g.SetViewport(100, 0, 500, 399);
    g.SetWorldWindow(0, 0, 400, 399);
  }
  // Clears the pixels directly and not through Graphics, so the pen, viewport, world window and
  // macro colour keep their values.
  void Reset() { plane->pixels.fill(0); }
};

struct MappingCase {
  const char* name;
  int vx1, vy1, vx2, vy2;
  double wx2, wy2;  // world window (0, 0)-(wx2, wy2); 0 leaves it unset
  Point world;
  Px pixel;
};

TEST_F(GraphicsTest, WorldPointsLandOnRoundedPixelsTiesToEven) {
  const MappingCase cases[] = {
      {"chart origin", 100, 0, 500, 399, 400, 399, {0, 0}, {100, 0}},
      {"chart far corner", 100, 0, 500, 399, 400, 399, {400, 399}, {500, 399}},
      {"gauge bulb", 0, 0, 100, 399, 100, 399, {40, 370}, {40, 370}},
      {"unit ratio halves", 100, 0, 500, 399, 400, 399, {12.5, 7.5}, {112, 8}},
      {"unit ratio near half", 100, 0, 500, 399, 400, 399, {12.51, 7.49}, {113, 7}},
      {"half ratio 0.5 to 0", 0, 0, 200, 200, 400, 400, {1, 1}, {0, 0}},
      {"half ratio 1.5 to 2", 0, 0, 200, 200, 400, 400, {3, 3}, {2, 2}},
      {"half ratio 2.5 to 2", 0, 0, 200, 200, 400, 400, {5, 7}, {2, 4}},
      {"double ratio", 10, 20, 210, 220, 100, 100, {0.25, 0.75}, {10, 22}},
      {"no world window: offsets", 100, 50, 300, 300, 0, 0, {2, 3.5}, {102, 54}},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new Graphics, because a world window once set stays in force and would
    // spoil the case that leaves it unset.
    auto local_plane = std::make_unique<machine::GraphicsPlane>();
    Graphics local{*local_plane};
    local.SetViewport(c.vx1, c.vy1, c.vx2, c.vy2);
    // Without a world window the point is simply added to the viewport's corner: (2, 3.5) from
    // (100, 50) gives (102, 53.5), and the tie goes to row 54.
    if (c.wx2 != 0) local.SetWorldWindow(0, 0, c.wx2, c.wy2);
    local.SetPoint(c.world, 9);
    EXPECT_EQ(Painted(*local_plane), std::set<Px>{c.pixel});
    EXPECT_EQ(local_plane->At(c.pixel.first, c.pixel.second), 9);
    EXPECT_EQ(local.Pen(), c.world);  // the pen keeps the unrounded world point
  }
}

TEST_F(GraphicsTest, WorldWindowStaysInForceForALaterViewport) {
  g.SetViewport(0, 0, 200, 200);
  g.SetWorldWindow(0, 0, 400, 400);
  // The scale must be worked out again from the kept window: 200 pixels for 400 units is 0.5, so x
  // = 40 lands on 100 + 20 = 120. If the new viewport dropped the window, the pixel would be at
  // 140.
  g.SetViewport(100, 0, 300, 200);
  g.SetPoint({40, 0}, 1);
  EXPECT_EQ(Painted(*plane), (std::set<Px>{{120, 0}}));
}

// The ends are whole numbers inside the chart, so their pixels follow by adding 100 to x, and
// nothing is clipped.
struct LineCase {
  Point a, b;
};

TEST_F(GraphicsTest, LinesIncludeBothEndsOnePixelPerStepAndMatchTheirReverse) {
  const LineCase cases[] = {
      {{10, 10}, {30, 10}}, {{10, 10}, {10, 40}}, {{0, 0}, {25, 25}},   {{5, 5}, {40, 12}},
      {{5, 40}, {12, 3}},   {{50, 50}, {50, 50}}, {{60, 10}, {20, 11}}, {{3, 7}, {9, 10}},
      {{0, 0}, {399, 399}}, {{30, 2}, {2, 20}},
  };
  UseChart();
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "(" << c.a.x << "," << c.a.y << ")-(" << c.b.x << "," << c.b.y << ")");
    Reset();
    g.DrawLine(c.a, c.b, 14);
    EXPECT_EQ(g.Pen(), c.b);
    const std::set<Px> forward = Painted(*plane);
    const int ax = 100 + static_cast<int>(c.a.x), ay = static_cast<int>(c.a.y);
    const int bx = 100 + static_cast<int>(c.b.x), by = static_cast<int>(c.b.y);
    EXPECT_TRUE(forward.count({ax, ay}));
    EXPECT_TRUE(forward.count({bx, by}));
    const int dx = std::abs(bx - ax), dy = std::abs(by - ay);
    // One pixel for each step along the longer axis, plus the first: (5, 5)-(40, 12) has dx = 35
    // and dy = 7, so 36 pixels. The line from (50, 50) to itself has 0 + 1 = 1.
    EXPECT_EQ(forward.size(), static_cast<size_t>(std::max(dx, dy) + 1));
    // One pixel on every column (or row) of the longer axis, never a gap.
    std::set<int> majors;
    // Two pixels in the same column would collapse into one entry and make this set smaller than
    // the line.
    for (const Px& p : forward) majors.insert(dx >= dy ? p.first : p.second);
    EXPECT_EQ(majors.size(), forward.size());
    for (const Px& p : forward) EXPECT_EQ(plane->At(p.first, p.second), 14);

    Reset();
    g.DrawLine(c.b, c.a, 14);
    // Both directions must settle rounding ties alike. On (60, 10)-(20, 11) the middle column lies
    // at row 10.5, where a tie broken by direction would give two different pixels.
    EXPECT_EQ(Painted(*plane), forward);
  }
}

// No viewport or window is set here, so the world coordinates are the pixel coordinates.
TEST_F(GraphicsTest, ShallowLineStepsAtTheNearestRow) {
  g.DrawLine({0, 0}, {5, 2}, 1);  // rows of 0, 0.4, 0.8, 1.2, 1.6, 2
  EXPECT_EQ(Painted(*plane), (std::set<Px>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
}

TEST_F(GraphicsTest, BoxOutlineAndFilledBoxIncludeTheirEdges) {
  UseChart();
  // The corners come bottom-right first: the outline must not depend on their order, while the pen
  // still ends at the second one given.
  g.DrawBox({20, 15}, {10, 10}, 3);
  EXPECT_EQ(g.Pen(), (Point{10, 10}));
  std::set<Px> outline = Painted(*plane);
  // Top and bottom are columns 110 to 120, 11 pixels each. The sides add only rows 11 to 14, as
  // the corners are already counted, so 22 + 8 = 30.
  EXPECT_EQ(outline.size(), 11u * 2 + 4u * 2);
  for (Px corner : {Px{110, 10}, Px{120, 10}, Px{110, 15}, Px{120, 15}}) {
    EXPECT_TRUE(outline.count(corner));
  }
  EXPECT_FALSE(outline.count({115, 12}));

  Reset();
  g.FillBox({10, 10}, {20, 15}, 3);
  EXPECT_EQ(g.Pen(), (Point{20, 15}));
  const std::set<Px> filled = Painted(*plane);
  EXPECT_EQ(filled.size(), 11u * 6);
  // Pairs sort by x and then by y, so the first element of a filled box is its top-left pixel and
  // the last its bottom-right one.
  EXPECT_EQ(*filled.begin(), (Px{110, 10}));
  EXPECT_EQ(*filled.rbegin(), (Px{120, 15}));
}

TEST_F(GraphicsTest, DrawingIsClippedToTheViewport) {
  UseChart();
  // This asks for columns 50 to 550; the viewport keeps 100 to 500, its last column included.
  g.DrawLine({-50, 200}, {450, 200}, 5);
  std::set<Px> row;
  for (int x = 100; x <= 500; ++x) row.insert({x, 200});
  EXPECT_EQ(Painted(*plane), row);

  Reset();
  g.FillBox({-10, -10}, {1000, 1000}, 5);
  const std::set<Px> filled = Painted(*plane);
  EXPECT_EQ(filled.size(), 401u * 400u);
  EXPECT_EQ(*filled.begin(), (Px{100, 0}));
  EXPECT_EQ(*filled.rbegin(), (Px{500, 399}));

  Reset();
  g.DrawBox({-5, 10}, {405, 20}, 5);  // left and right edges fall outside
  // The sides would stand at columns 95 and 505. Clipping has to drop them, not pull them in to
  // the viewport's edge, so pixels may appear in rows 10 and 20 alone.
  for (const Px& p : Painted(*plane)) {
    EXPECT_TRUE(p.first >= 100 && p.first <= 500);
    EXPECT_TRUE(p.second == 10 || p.second == 20);
  }

  Reset();
  g.DrawCircle({0, 200}, 20, 5);  // the left half lies outside
  for (const Px& p : Painted(*plane)) EXPECT_GE(p.first, 100);
  // The centre is pixel (100, 200), so the rightmost point, 100 + 20 = 120, must survive the
  // clipping.
  EXPECT_TRUE(Painted(*plane).count({120, 200}));
}

TEST_F(GraphicsTest, NothingIsDrawnOutsideThePlaneWhateverTheViewport) {
  // A viewport may run past the plane or miss it altogether. Of (600, 380)-(700, 500) only columns
  // 600 to 639 and rows 380 to 399 are on the plane, hence 40 * 20.
  struct ViewportCase {
    int x1, y1, x2, y2;
    size_t visible;  // pixels of the viewport that lie on the plane
  };
  const ViewportCase cases[] = {
      {600, 380, 700, 500, 40u * 20u},
      {-50, -50, 10, 10, 11u * 11u},
      {700, 0, 800, 10, 0u},
      {10, 10, 0, 0, 11u * 11u},  // corners in either order
  };
  const double huge = 1e300;
  // Converting NaN or 1e300 to int is undefined in C++, and NaN compares false with everything, so
  // it slips past checks that ask whether a value is too small or too large. Such points have to
  // be dealt with before any conversion.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const ViewportCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
    Reset();
    g.SetViewport(c.x1, c.y1, c.x2, c.y2);
    // The absolute value keeps the window's size positive when the viewport corners come in
    // reverse order, and the scale stays at one pixel per unit.
    g.SetWorldWindow(0, 0, std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1));
    g.FillBox({-huge, -huge}, {huge, huge}, 7);
    EXPECT_EQ(Painted(*plane).size(), c.visible);
    // Wild points must neither crash nor reach outside the viewport.
    Reset();
    g.DrawLine({-huge, 3}, {huge, 5}, 7);
    g.DrawLine({nan, 0}, {5, nan}, 7);
    g.DrawCircle({5, 5}, 1e12, 7);
    g.DrawCircle({nan, 5}, 3, 7);
    g.SetPoint({huge, -huge}, 7);
    // Counts of eleven digits do not fit a 32-bit int, so the macro's number reading has to cope
    // with overflow as well as the drawing with the distance.
    g.RunDrawMacro("BL99999999999D99999999999R99999999999");
    g.PaintRegion({5, 5}, 7, 3);
    // The last case gives its corners reversed, so they are put in order before the comparison.
    // The plane's own limits need no check, since Painted looks at nothing beyond them.
    const int x1 = std::min(c.x1, c.x2), x2 = std::max(c.x1, c.x2);
    const int y1 = std::min(c.y1, c.y2), y2 = std::max(c.y1, c.y2);
    for (const Px& p : Painted(*plane)) {
      EXPECT_TRUE(p.first >= x1 && p.first <= x2 && p.second >= y1 && p.second <= y2);
    }
  }
}

TEST_F(GraphicsTest, CircleReachesExactlyRadiusAcrossAndDown) {
  g.SetViewport(0, 0, 100, 399);
  g.SetWorldWindow(0, 0, 100, 399);
  for (int r : {0, 1, 2, 8, 20, 31}) {
    SCOPED_TRACE(r);
    Reset();
    g.DrawCircle({40, 200}, r, 6);
    EXPECT_EQ(g.Pen(), (Point{40, 200}));
    const std::set<Px> ring = Painted(*plane);
    for (Px extreme : {Px{40 - r, 200}, Px{40 + r, 200}, Px{40, 200 - r}, Px{40, 200 + r}}) {
      EXPECT_TRUE(ring.count(extreme));
    }
    int min_x = 1000, max_x = -1, min_y = 1000, max_y = -1;
    for (const Px& p : ring) {
      min_x = std::min(min_x, p.first);
      max_x = std::max(max_x, p.first);
      min_y = std::min(min_y, p.second);
      max_y = std::max(max_y, p.second);
      // Symmetric across both axes and the diagonal, and close to the true circle.
      const int dx = p.first - 40, dy = p.second - 200;
      EXPECT_TRUE(ring.contains({40 - dx, 200 + dy}) && ring.contains({40 + dx, 200 - dy}));
      // Exchanging dx and dy mirrors the pixel on the diagonal. This can hold because both axes
      // have the same scale here.
      EXPECT_TRUE(ring.contains({40 + dy, 200 + dx}));
      // Rounding may put a pixel slightly off the true circle, but one that is a whole step too
      // far out on an axis misses by 1 and fails.
      EXPECT_NEAR(std::hypot(dx, dy), r, 0.75);
    }
    EXPECT_EQ(min_x, 40 - r);
    EXPECT_EQ(max_x, 40 + r);
    EXPECT_EQ(min_y, 200 - r);
    EXPECT_EQ(max_y, 200 + r);
    if (r == 0) {
      EXPECT_EQ(ring.size(), 1u);
    }
  }
  Reset();
  // A negative radius paints nothing, unlike radius 0, which paints the centre pixel.
  g.DrawCircle({40, 200}, -3, 6);
  EXPECT_TRUE(Painted(*plane).empty());
}

TEST_F(GraphicsTest, PaintFillsTheBulbAndStopsAtItsBorder) {
  g.SetViewport(0, 0, 100, 399);
  g.SetWorldWindow(0, 0, 100, 399);
  g.DrawCircle({40, 370}, 8, 1);
  // The arguments are the seed, the fill colour and the colour that stops the fill. The circle has
  // to be there first, in that same colour 1, or the fill would spread over the viewport.
  g.PaintRegion({40, 370}, 4, 1);
  EXPECT_EQ(g.Pen(), (Point{40, 370}));
  for (int y = 355; y <= 385; ++y) {
    for (int x = 25; x <= 55; ++x) {
      const double d = std::hypot(x - 40, y - 370);
      const int c = plane->At(x, y);
      // By the tolerance of the circle test, ring pixels lie 7.25 to 8.75 from the centre. So
      // below 7 a pixel must be filled and above 9 untouched; the band between is left to
      // rounding, except that colour 4 may not reach distance 8.
      if (d < 7) {
        EXPECT_EQ(c, 4) << x << "," << y;
      }
      if (d > 9) {
        EXPECT_EQ(c, 0) << x << "," << y;
      }
      if (c == 4) {
        EXPECT_LT(d, 8) << x << "," << y;
      }
    }
  }
}

TEST_F(GraphicsTest, PaintIsFourConnectedAndNotBlockedByItsOwnColour) {
  // A diamond of diagonal lines: a 4-connected fill cannot slip between its pixels.
  g.DrawLine({50, 10}, {90, 50}, 2);
  g.DrawLine({90, 50}, {50, 90}, 2);
  g.DrawLine({50, 90}, {10, 50}, 2);
  g.DrawLine({10, 50}, {50, 10}, 2);
  // Already in the fill colour inside: still painted over and passed through.
  g.DrawLine({50, 30}, {50, 70}, 4);
  // A wall from the top with a gap at the bottom, so the region folds back on itself.
  g.DrawLine({40, 22}, {40, 75}, 2);
  // The seed is left of the wall. In column 40 the diamond's inside spans rows 21 to 79 and the
  // wall covers 22 to 75. The open pixel in row 21 has the border on its left, so no path leads
  // over the top: the fill must pass through rows 76 to 79 and climb again on the other side to
  // reach (45, 30).
  g.PaintRegion({30, 50}, 4, 2);
  EXPECT_EQ(plane->At(60, 50), 4);  // right of the fill-coloured line
  EXPECT_EQ(plane->At(45, 30), 4);  // between the wall and the diamond's edge, above
  EXPECT_EQ(plane->At(50, 88), 4);  // the bottom tip
  EXPECT_EQ(plane->At(5, 50), 0);
  EXPECT_EQ(plane->At(50, 5), 0);
  EXPECT_EQ(plane->At(95, 50), 0);
  EXPECT_EQ(plane->At(51, 10), 0);  // just outside the top corner
  int painted = 0;
  for (int y = 0; y < kPlaneHeight; ++y) {
    for (int x = 0; x < kPlaneWidth; ++x) {
      if (plane->At(x, y) == 4) {
        ++painted;
        // Inside the diamond the distances in x and y from (50, 50) add up to less than 40; on the
        // border they add up to exactly 40.
        EXPECT_LT(std::abs(x - 50) + std::abs(y - 50), 40) << x << "," << y;
      }
    }
  }
  // The inside has 841 pixels left of the wall's column and 2221 right of it, so more than 2500
  // can be reached only if both parts were filled.
  EXPECT_GT(painted, 2500);
}

TEST_F(GraphicsTest, PaintStaysInsideTheViewportAndNeedsAnOpenSeed) {
  g.SetViewport(0, 0, 100, 399);
  g.SetWorldWindow(0, 0, 100, 399);
  // Colour 1 occurs nowhere yet, so the viewport's edge alone stops the fill.
  g.PaintRegion({50, 50}, 3, 1);
  const std::set<Px> filled = Painted(*plane);
  EXPECT_EQ(filled.size(), 101u * 400u);
  EXPECT_EQ(*filled.rbegin(), (Px{100, 399}));

  Reset();
  g.PaintRegion({101, 50}, 3, 1);  // seed just outside the viewport
  EXPECT_TRUE(Painted(*plane).empty());
  // The pen moves to the seed even when nothing is filled.
  EXPECT_EQ(g.Pen(), (Point{101, 50}));

  g.DrawLine({0, 20}, {100, 20}, 1);
  g.PaintRegion({30, 20}, 3, 1);  // seed on the border colour
  // A seed on the border colour paints nothing, so the line itself is all that may be found.
  for (const Px& p : Painted(*plane)) EXPECT_EQ(plane->At(p.first, p.second), 1);

  // The marks of one fill do not leak into the next.
  for (int i = 0; i < 3; ++i) {
    Reset();
    // Reset clears only the pixels. If a pixel were still marked as visited by an earlier fill, it
    // would be skipped and the count would fall short of the full viewport.
    g.PaintRegion({30, 10}, 3 + i, 1);
    EXPECT_EQ(Painted(*plane).size(), 101u * 400u);
  }
}

// With count at -1 the list is compared exactly, so an empty list means that nothing may be
// painted.
struct MacroCase {
  const char* macro;
  Point pen_after;          // starting from (10, 10)
  std::vector<Px> painted;  // exact, unless `count` is given
  int count = -1;           // only how many pixels are painted
};

TEST_F(GraphicsTest, MacroMovesDrawFromThePen) {
  // A move paints its start, its end and the pixels between, so "R0" paints one pixel and " R 1 2
  // " paints 12 + 1 = 13. A letter without a number moves by 1, as "G" shows. After a B move,
  // painting begins where the pen arrived: "BR2R2" starts at (12, 10).
  const MacroCase cases[] = {
      {"E3", {13, 7}, {{10, 10}, {11, 9}, {12, 8}, {13, 7}}},
      {"F2", {12, 12}, {{10, 10}, {11, 11}, {12, 12}}},
      {"G", {9, 11}, {{10, 10}, {9, 11}}},
      {"H1", {9, 9}, {{10, 10}, {9, 9}}},
      {"U2", {10, 8}, {{10, 8}, {10, 9}, {10, 10}}},
      {"D1L1", {9, 11}, {{10, 10}, {10, 11}, {9, 11}}},
      {"R0", {10, 10}, {{10, 10}}},
      {"BR5", {15, 10}, {}},
      {"BU4BR3", {13, 6}, {}},
      {"BR2R2", {14, 10}, {{12, 10}, {13, 10}, {14, 10}}},
      {"B C5 R2", {12, 10}, {}},      // B waits for its move
      {" R 1 2 ", {22, 10}, {}, 13},  // blanks ignored everywhere, also inside the number
      {"r2u1", {12, 9}, {{10, 10}, {11, 10}, {12, 10}, {12, 9}}},
      {"x;R2*", {12, 10}, {{10, 10}, {11, 10}, {12, 10}}},  // unknown characters skipped
      {"R2C5", {12, 10}, {{10, 10}, {11, 10}, {12, 10}}},
  };
  for (const MacroCase& c : cases) {
    SCOPED_TRACE(c.macro);
    Reset();
    // Colour 0 places the pen without a mark. It does not become the macro colour: the first cases
    // have no C command and still paint.
    g.SetPoint({10, 10}, 0);
    g.RunDrawMacro(c.macro);
    EXPECT_EQ(g.Pen(), c.pen_after);
    if (c.count >= 0) {
      EXPECT_EQ(Painted(*plane).size(), static_cast<size_t>(c.count));
    } else {
      EXPECT_EQ(Painted(*plane), std::set<Px>(c.painted.begin(), c.painted.end()));
    }
  }
}

TEST_F(GraphicsTest, MacroColourCommandSetsTheColourOfLaterMoves) {
  g.SetPoint({10, 10}, 0);
  g.RunDrawMacro("C 4R2C9D1");
  EXPECT_EQ(plane->At(10, 10), 4);
  EXPECT_EQ(plane->At(11, 10), 4);
  EXPECT_EQ(plane->At(12, 10), 9);  // the later move draws over the shared corner
  EXPECT_EQ(plane->At(12, 11), 9);

  // Pen and colour carry over from one macro to the next, so this move starts at (12, 11), where
  // the last one ended.
  g.RunDrawMacro("C20R1");  // 20 is colour 4
  EXPECT_EQ(plane->At(13, 11), 4);
  g.RunDrawMacro("CR1");  // no number: the colour stays
  EXPECT_EQ(plane->At(14, 11), 4);
  g.RunDrawMacro("C 1 3 R1");
  EXPECT_EQ(plane->At(15, 11), 13);
  g.DrawLine({0, 30}, {2, 30}, 6);  // other operations keep their own colour
  g.RunDrawMacro("R1");
  // The pen comes from the end of the line, (2, 30), but the colour is still the 13 of the last C
  // command.
  EXPECT_EQ(plane->At(3, 30), 13);
}

TEST_F(GraphicsTest, MacroMovesArePixelsFromThePixelThePenLandsOn) {
  struct PenCase {
    const char* name;
    int vx2, vy2;  // viewport (0, 0)-(vx2, vy2) under the world window (0, 0)-(100, 100)
    Point pen;
    Px start;         // the pixel the pen lands on
    Point pen_after;  // after "R5"
  };
  // At two pixels a unit the pen at 10 is on pixel 20, R5 ends on pixel 25, and the pen reads 25 /
  // 2 = 12.5. In the second case the pen first settles on pixel (10, 12), so its fraction is lost:
  // 10 + 5 = 15, not 15.5.
  const PenCase cases[] = {
      {"two pixels a unit", 200, 200, {10, 10}, {20, 20}, {12.5, 10}},
      {"one pixel a unit, pen between pixels", 100, 100, {10.5, 11.5}, {10, 12}, {15, 12}},
  };
  for (const PenCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    g.SetViewport(0, 0, c.vx2, c.vy2);
    g.SetWorldWindow(0, 0, 100, 100);
    g.SetPoint(c.pen, 0);
    g.RunDrawMacro("R5");
    EXPECT_EQ(g.Pen(), c.pen_after);
    std::set<Px> expected;
    for (int x = c.start.first; x <= c.start.first + 5; ++x) expected.insert({x, c.start.second});
    EXPECT_EQ(Painted(*plane), expected);
  }
}

TEST_F(GraphicsTest, ColoursOutsideThePaletteWrap) {
  // The index is the non-negative remainder by 16. The C++ % operator alone gives -1 for -1 % 16,
  // so a negative remainder needs 16 added to become 15.
  const std::pair<int, int> cases[] = {{17, 1}, {-1, 15}, {-16, 0}, {31, 15}, {160, 0}};
  for (auto [colour, index] : cases) {
    g.SetPoint({1, 1}, colour);
    EXPECT_EQ(plane->At(1, 1), index) << colour;
  }
}

TEST_F(GraphicsTest, EveryDrawingOperationBumpsTheGeneration) {
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"DrawLine",
       [&] {
         g.DrawLine({1, 1}, {5, 5}, 1);
       }},
      {"DrawBox",
       [&] {
         g.DrawBox({1, 1}, {5, 5}, 1);
       }},
      {"FillBox",
       [&] {
         g.FillBox({1, 1}, {5, 5}, 1);
       }},
      {"SetPoint",
       [&] {
         // The operations before this one already painted (1, 1) in colour 1, so the counter has
         // to grow even when no pixel changes.
         g.SetPoint({1, 1}, 1);
       }},
      {"DrawCircle",
       [&] {
         g.DrawCircle({10, 10}, 3, 1);
       }},
      {"PaintRegion",
       [&] {
         g.PaintRegion({10, 10}, 2, 1);
       }},
      {"RunDrawMacro", [&] { g.RunDrawMacro("R3D3"); }},
      {"ClearPlane", [&] { g.ClearPlane(); }},
  };
  for (const auto& [name, run] : operations) {
    const uint64_t before = plane->generation;
    run();
    EXPECT_GT(plane->generation, before) << name;
  }
}

}  // namespace
}  // namespace display
