#pragma once
// Drawing on the graphics plane in world coordinates. The drawing state (viewport, world
// window, pen) lives here; WorldToPixel is the one place where a world point becomes a
// pixel, and clipping to the viewport happens there too.
//
// Conventions: corners are inclusive; world y grows downward; a colour outside 0..15 is
// brought into range with the non-negative remainder of 16; nothing is ever written
// outside the plane or the viewport.

#include <cstdint>
#include <string_view>

#include "platform/graphics_plane.h"

namespace display {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

class Graphics {
 public:
  explicit Graphics(platform::GraphicsPlane& plane);

  // Screen rectangle, corners included; later points are offsets from (x1, y1).
  void SetViewport(int x1, int y1, int x2, int y2);
  // World window (0, 0)-(w, h): a world point lands on the offset
  // (x * (x2 - x1) / w, y * (y2 - y1) / h), each rounded to nearest, ties to even.
  void SetWorldWindow(double x1, double y1, double x2, double y2);

  void DrawLine(Point a, Point b, int colour);  // both end points included
  void DrawBox(Point a, Point b, int colour);
  void FillBox(Point a, Point b, int colour);  // edges included
  void SetPoint(Point p, int colour);
  void DrawCircle(Point centre, double radius, int colour);
  // Paints `fill` into every pixel connected to p (4-neighbours) that is not `border`,
  // within the viewport. Iterative; never recurses per pixel.
  void PaintRegion(Point p, int fill, int border);
  // Runs a draw macro (U D L R E F G H moves, B prefix, C colour) from the pen.
  void RunDrawMacro(std::string_view macro);

  // The last point an operation referenced, in world coordinates.
  Point Pen() const { return pen_; }
  // Clears the whole plane to colour 0 (the viewport is not consulted).
  void ClearPlane();

  platform::GraphicsPlane& Plane() { return plane_; }

 private:
  struct Pixel {
    int x, y;
  };
  Pixel WorldToPixel(Point p) const;  // screen pixel, may lie outside the viewport
  void PlotClipped(int x, int y, uint8_t colour);

  platform::GraphicsPlane& plane_;
  int vx1_ = 0, vy1_ = 0, vx2_ = platform::kPlaneWidth - 1, vy2_ = platform::kPlaneHeight - 1;
  double wx1_ = 0, wy1_ = 0, wx2_ = platform::kPlaneWidth - 1, wy2_ = platform::kPlaneHeight - 1;
  Point pen_{};
  int macro_colour_ = 15;
};

// Brings any colour into 0..15 (the non-negative remainder of 16).
inline uint8_t PaletteIndex(int colour) { return static_cast<uint8_t>(((colour % 16) + 16) % 16); }

// Draws a whole number with the stroke font from the pen, in `colour`: a blank before a
// value >= 0 or a minus sign before a negative one, then its digits.
void DrawNumber(Graphics& g, int16_t value, int colour);

}  // namespace display
