#include "platform/compositor.h"

#include <cstring>

#include "platform/font.h"

namespace platform {

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kRowBytes = kPlaneWidth * 3;

// Draws 16 rows of `width` pixels at `origin`; `rows` gives each row's pixels with the
// leftmost one in bit 15. With `bg` null only the set pixels are drawn.
template <typename RowBits>
void DrawGlyph(uint8_t* origin, int width, RowBits rows, const Rgb& fg, const Rgb* bg) {
  for (int r = 0; r < kCellHeight; ++r) {
    uint8_t* p = origin + r * kRowBytes;
    uint32_t bits = rows(r);
    if (bg != nullptr) {
      for (int x = 0; x < width; ++x, p += 3, bits <<= 1) {
        const Rgb& c = (bits & 0x8000) != 0 ? fg : *bg;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
      }
    } else {
      // Skip the blank rest of the row at once: most glyph rows are mostly empty.
      for (; (bits & 0xFFFF) != 0; p += 3, bits <<= 1) {
        if ((bits & 0x8000) == 0) continue;
        p[0] = fg.r;
        p[1] = fg.g;
        p[2] = fg.b;
      }
    }
  }
}

void DrawGraphics(const GraphicsPlane& graphics, const std::array<Rgb, 16>& palette, uint8_t* out) {
  // Each palette colour as four bytes r, g, b, r: written four at a time, the fourth byte
  // is overwritten by the next pixel. The last pixel is written with three bytes.
  uint32_t packed[16];
  for (int i = 0; i < 16; ++i) {
    const uint8_t b[4] = {palette[i].r, palette[i].g, palette[i].b, palette[i].r};
    std::memcpy(&packed[i], b, 4);
  }
  const uint8_t* in = graphics.pixels.data();
  constexpr int kCount = kPlaneWidth * kPlaneHeight;
  for (int i = 0; i < kCount - 1; ++i) std::memcpy(out + i * 3, &packed[in[i] & 15], 4);
  const Rgb& last = palette[in[kCount - 1] & 15];
  out[(kCount - 1) * 3] = last.r;
  out[(kCount - 1) * 3 + 1] = last.g;
  out[(kCount - 1) * 3 + 2] = last.b;
}

}  // namespace

void Composite(const GraphicsPlane& graphics, const TextPlane& text, RgbFrame& frame) {
  const std::array<Rgb, 16>& palette = Palette();
  uint8_t* out = frame.bytes.data();
  DrawGraphics(graphics, palette, out);

  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextCols; ++col) {
      const TextCell& cell = text.At(col, row);
      const bool opaque = cell.bg != kTransparent;
      if (cell.byte == 0 && !opaque) continue;
      uint8_t* origin = out + (row * kCellHeight * kPlaneWidth + col * kCellWidth) * 3;
      const Rgb& fg = palette[cell.fg & 15];
      const Rgb* bg = opaque ? &palette[cell.bg & 15] : nullptr;

      const bool pair = cell.part == CellPart::kLead && col + 1 < kTextCols &&
                        text.At(col + 1, row).part == CellPart::kTrail;
      if (pair) {
        const uint16_t* glyph = FullWidthGlyph(cell.byte, text.At(col + 1, row).byte);
        DrawGlyph(
            origin, 2 * kCellWidth, [glyph](int r) { return uint32_t{glyph[r]}; }, fg, bg);
        ++col;  // the trail cell is drawn
        continue;
      }
      if (cell.byte == 0) {
        DrawGlyph(
            origin, kCellWidth, [](int) { return uint32_t{0}; }, fg, bg);
        continue;
      }
      // A single-byte character, or half of a pair whose other half is missing; the font
      // has no glyph for a lone lead or trail byte of the two-byte range and shows a box.
      const uint8_t* glyph = HalfWidthGlyph(cell.byte);
      DrawGlyph(
          origin, kCellWidth, [glyph](int r) { return uint32_t{glyph[r]} << 8; }, fg, bg);
    }
  }
}

FramePresenter::FramePresenter() : frame_(std::make_unique<RgbFrame>()) {}

bool FramePresenter::Update(const GraphicsPlane& graphics, const TextPlane& text,
                            FrontEnd& front_end) {
  if (valid_ && graphics.generation == graphics_generation_ &&
      text.generation == text_generation_) {
    return false;
  }
  Composite(graphics, text, *frame_);
  front_end.Present(*frame_);
  valid_ = true;
  graphics_generation_ = graphics.generation;
  text_generation_ = text.generation;
  return true;
}

}  // namespace platform
