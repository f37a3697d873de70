// SPDX-License-Identifier: GPL-2.0-or-later
// One screen that shows every piece of the platform's picture at once: the palette, the
// stroke font, clipped drawing, and text (opaque and transparent, half- and full-width).

#include <gtest/gtest.h>

#include <memory>

#include "display/graphics.h"
#include "display/stroke_font.h"
#include "machine/compositor.h"
#include "machine/sjis.h"
#include "tests/support/golden.h"

namespace machine {
namespace {

void DrawTestGraphics(GraphicsPlane& plane) {
  display::Graphics g(plane);
  g.ClearPlane();
  g.SetViewport(0, 0, kPlaneWidth - 1, kPlaneHeight - 1);

  // Every palette colour as a box with a white frame, its number under it.
  for (int c = 0; c < 16; ++c) {
    const double x = 8 + c * 39;
    g.FillBox({x, 8}, {x + 34, 40}, c);
    g.DrawBox({x, 8}, {x + 34, 40}, 15);
    g.SetPoint({x, 56}, 0);
    display::DrawNumber(g, static_cast<int16_t>(c), c == 0 ? 8 : c);
  }

  // Every stroke glyph on its own, then whole numbers with minus sign and blank.
  g.SetPoint({8, 90}, 0);
  g.RunDrawMacro("C15");
  for (const display::Glyph& glyph : display::kGlyphs) g.RunDrawMacro(glyph.macro);
  g.SetPoint({200, 90}, 0);
  display::DrawNumber(g, -12345, 14);
  display::DrawNumber(g, 6789, 11);
  display::DrawNumber(g, 0, 10);
  display::DrawNumber(g, -32768, 12);

  // Clipped drawing: a circle cut by its viewport, filled, with a line across.
  g.SetViewport(400, 120, 600, 300);
  g.FillBox({0, 0}, {200, 180}, 1);
  g.DrawCircle({170, 90}, 60, 14);
  g.PaintRegion({170, 90}, 4, 14);
  g.DrawLine({0, 180}, {200, 0}, 10);
  g.DrawBox({0, 0}, {200, 180}, 15);

  // Stripes for the transparent text to sit on.
  g.SetViewport(0, 0, kPlaneWidth - 1, kPlaneHeight - 1);
  for (int i = 0; i < 40; ++i) g.FillBox({i * 16.0, 352}, {i * 16.0 + 7, 367}, 2 + i % 6);
}

void DrawTestText(TextPlane& text) {
  text.Clear();
  text.Put(1, 20, Utf8ToSjis("温度計 ぴるん ピルン 25.5℃ ｵﾝﾄﾞｹｲ ABC xyz \\~"), 15, 1);
  text.Put(1, 22, Utf8ToSjis("とうめい：グラフが見える ○→● 漢字"), 14, kTransparent);
  // A user-defined character (empty box), a broken pair, and a full-width character that
  // does not fit in the last column.
  text.Put(60, 20, "\xF0\x40", 0, 7);
  text.Put(63, 20, "\x82", 12, 0);
  text.Put(70, 23, Utf8ToSjis("ぴるん"), 15, 4);
  text.Put(78, 24, Utf8ToSjis("aあ"), 0, 15);
  text.Put(1, 24, Utf8ToSjis("ｱｲｳｴｵ ｶﾞｷﾞ ｰ｡｢｣"), 0, 14);
}

TEST(ScreenGoldenTest, TestScreen) {
  auto graphics = std::make_unique<GraphicsPlane>();
  TextPlane text;
  auto frame = std::make_unique<RgbFrame>();
  DrawTestGraphics(*graphics);
  DrawTestText(text);
  Composite(*graphics, text, *frame);
  support::ExpectMatchesGolden(*frame, "screen_test");
}

}  // namespace
}  // namespace machine
