// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Drawing on the graphics plane in world coordinates. The drawing state (viewport, world
// window, pen) lives here; WorldToPixel is the one place where a world point becomes a
// pixel, and clipping to the viewport happens there too.
//
// Conventions: corners are inclusive; world y grows downward; a colour outside 0..15 is
// brought into range with the non-negative remainder of 16; nothing is ever written
// outside the plane or the viewport. Every drawing operation bumps the plane's generation.
//
// The pen: an operation that takes points leaves the pen on its last one (a line or box on
// its second corner, SetPoint on its point, DrawCircle on the centre, PaintRegion on its
// seed); a macro leaves it where its last move ended. The pen is a world point, kept
// unrounded by every operation but a macro, whose moves go whole pixels from the pixel the
// pen lands on and leave the pen on the world point of the pixel where they end.

#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/graphics_plane.h"

namespace display {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

class Graphics {
 public:
  explicit Graphics(machine::GraphicsPlane& plane);

  // Screen rectangle, corners included (given in either order); later points are offsets
  // from its top-left corner. It may reach beyond the plane; drawing is clipped to both.
  void SetViewport(int x1, int y1, int x2, int y2);
  // World window (0, 0)-(w, h): a world point lands on the offset
  // (x * (x2 - x1) / w, y * (y2 - y1) / h), each rounded to nearest, ties to even. It stays
  // in force for later viewports. An axis with w (or h) 0 maps one unit to one pixel.
  void SetWorldWindow(double x1, double y1, double x2, double y2);

  void DrawLine(Point a, Point b, int colour);  // both end points included
  void DrawBox(Point a, Point b, int colour);
  void FillBox(Point a, Point b, int colour);  // edges included
  void SetPoint(Point p, int colour);
  // Outline of radius `radius` pixels (rounded, ties to even) across and down alike; its
  // extreme pixels lie exactly that far from the centre. A negative radius draws nothing.
  void DrawCircle(Point centre, double radius, int colour);
  // Paints `fill` into every pixel connected to p (4-neighbours) that is not `border`,
  // within the viewport. Iterative; never recurses per pixel. A seed outside the viewport
  // or on a `border` pixel paints nothing.
  void PaintRegion(Point p, int fill, int border);
  // Runs a draw macro from the pixel the pen lands on. U D L R E F G H move by the decimal
  // count of pixels that follows (1 if none; up is smaller y; E3 is 3 right and 3 up),
  // drawing a line with both ends in the macro colour; a B before a move only moves. C<n> sets the
  // macro colour (C without a number changes nothing). Blanks are ignored everywhere, also
  // inside numbers; letters may be lower case; any other character is skipped.
  void RunDrawMacro(std::string_view macro);

  // The last point an operation referenced, in world coordinates.
  Point Pen() const { return pen_; }
  // Clears the whole plane to colour 0 (the viewport is not consulted).
  void ClearPlane();

  machine::GraphicsPlane& Plane() { return plane_; }

 private:
  struct Pixel {
    int x, y;
  };
  // The viewport clipped to the plane; empty when x1 > x2 or y1 > y2.
  struct ClipRect {
    int x1, y1, x2, y2;
  };

  Pixel WorldToPixel(Point p) const;  // screen pixel, may lie outside the viewport
  Point PixelToWorld(Pixel p) const;  // the world point of a screen pixel
  void PlotClipped(int x, int y, uint8_t colour);
  // The pixel-level strokes behind the public operations; they neither move the pen nor
  // bump the plane's generation.
  void LinePixels(Pixel a, Pixel b, uint8_t colour);
  void FillPixels(Pixel a, Pixel b, uint8_t colour);

  machine::GraphicsPlane& plane_;
  int vx1_ = 0, vy1_ = 0, vx2_ = machine::kPlaneWidth - 1, vy2_ = machine::kPlaneHeight - 1;
  ClipRect clip_{0, 0, machine::kPlaneWidth - 1, machine::kPlaneHeight - 1};
  // Until SetWorldWindow is called, world points are pixel offsets from the viewport.
  bool world_set_ = false;
  double wx1_ = 0, wy1_ = 0, wx2_ = machine::kPlaneWidth - 1, wy2_ = machine::kPlaneHeight - 1;
  Point pen_{};
  int macro_colour_ = 15;
  // PaintRegion's visited marks: a pixel is visited in this call when its stamp equals
  // paint_stamp_, so the marks need clearing only when the stamp wraps.
  std::vector<uint16_t> paint_marks_;
  uint16_t paint_stamp_ = 0;
};

// Draws a whole number with the stroke font from the pen, in `colour`: a blank before a
// value >= 0 or a minus sign before a negative one, then its digits.
void DrawNumber(Graphics& g, int16_t value, int colour);

}  // namespace display
