// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/sdl/overlay_band.h"

#include <algorithm>
#include <cstring>

#include "forms/sjis_text.h"
#include "machine/font.h"
#include "machine/sjis.h"
#include "machine/text_plane.h"

namespace host {

using machine::PictureRect;
using machine::PixelLayout;
namespace {

using Look = machine::OverlayItem::Look;
using Place = machine::OverlayItem::Place;

constexpr int kGlyphPixels = 16;  // a glyph's height, and a full-width one's width

struct Colours {
  uint8_t text[3];
  uint8_t back[3];
};
// Informing: light grey on near black; a fault: white on the palette's red.
constexpr Colours kInformColours{{0xEE, 0xEE, 0xEE}, {0x20, 0x20, 0x20}};
constexpr Colours kFaultColours{{0xFF, 0xFF, 0xFF}, {0xC0, 0x00, 0x00}};

// The space left and right of a line, and above and below it in the bars.
int Margin(int text_height) {
  return std::max(2, text_height / 4);
}

uint32_t Pack(const uint8_t rgb[3], const PixelLayout& layout) {
  return uint32_t{rgb[0]} << layout.red_shift | uint32_t{rgb[1]} << layout.green_shift |
         uint32_t{rgb[2]} << layout.blue_shift | layout.fixed_bits;
}

// Whether glyph pixel (gx, gy) of the character at byte i of `sjis` is set; `wide` says
// whether it is a full-width one.
bool GlyphBit(std::string_view sjis, size_t i, bool wide, int gx, int gy) {
  const auto lead = static_cast<uint8_t>(sjis[i]);
  if (wide) {
    const auto trail = static_cast<uint8_t>(sjis[i + 1]);
    return (machine::FullWidthGlyph(lead, trail)[gy] >> (15 - gx) & 1) != 0;
  }
  return (machine::HalfWidthGlyph(lead)[gy] >> (7 - gx) & 1) != 0;
}

// Draws the line `sjis` with its glyphs `text_height` pixels high, the top left at `row`
// (pitch bytes a row), at most `width` pixels wide. Each pixel takes the share of the
// glyph pixels under it that are set: exact where the scale is whole, smooth elsewhere.
void DrawLine(std::string_view sjis, int text_height, const Colours& colours,
              const PixelLayout& layout, uint8_t* row, int pitch, int width) {
  const int half = text_height / 2;
  int x0 = 0;
  for (size_t i = 0; i < sjis.size();) {
    const size_t length = machine::CharLength(sjis, i);
    const bool wide = length == 2;
    const int glyph_w = wide ? kGlyphPixels : kGlyphPixels / 2;
    const int cell_w = wide ? 2 * half : half;
    if (x0 + cell_w > width) break;
    for (int y = 0; y < text_height; ++y) {
      auto* out = reinterpret_cast<uint32_t*>(row + static_cast<ptrdiff_t>(y) * pitch) + x0;
      // The glyph rows under this pixel row, in 1/text_height of a glyph pixel.
      const int top = y * kGlyphPixels, bottom = (y + 1) * kGlyphPixels;
      for (int x = 0; x < cell_w; ++x) {
        const int left = x * glyph_w, right = (x + 1) * glyph_w;
        int64_t covered = 0;
        for (int gy = top / text_height; gy * text_height < bottom; ++gy) {
          const int h = std::min(bottom, (gy + 1) * text_height) - std::max(top, gy * text_height);
          for (int gx = left / cell_w; gx * cell_w < right; ++gx) {
            if (!GlyphBit(sjis, i, wide, gx, gy)) continue;
            const int w = std::min(right, (gx + 1) * cell_w) - std::max(left, gx * cell_w);
            covered += int64_t{h} * w;
          }
        }
        const int64_t whole = int64_t{kGlyphPixels} * glyph_w;
        uint8_t rgb[3];
        for (int c = 0; c < 3; ++c) {
          rgb[c] = static_cast<uint8_t>(
              (colours.text[c] * covered + colours.back[c] * (whole - covered) + whole / 2) /
              whole);
        }
        out[x] = Pack(rgb, layout);
      }
    }
    x0 += cell_w;
    i += length;
  }
}

}  // namespace

int OverlayTextHeight(int picture_height) {
  const int row = (picture_height + machine::kTextRows - 1) / machine::kTextRows;
  // Even, so that a half-width character is exactly half a full-width one.
  const int height = std::max(row, kMinTextPixels);
  return height + (height & 1);
}

OverlayPlan PlanOverlay(const PictureRect& picture, int width, int height,
                        const std::vector<const machine::OverlayItem*>& items) {
  OverlayPlan plan;
  if (picture.w <= 0 || picture.h <= 0) return plan;
  const int text = OverlayTextHeight(picture.h);
  const int margin = Margin(text);
  plan.text_height = text;
  const int bars = height - (picture.y + picture.h);
  const bool in_bars = bars >= text + margin;
  // Over the picture a line is the bottom text row itself; in the bars it has room.
  plan.line_height = in_bars ? text + margin : text;
  const int cells = std::max(2, (picture.w - 2 * margin) / (text / 2));

  std::vector<PlacedItem> band;
  std::vector<PlacedItem> corner;
  for (size_t index = 0; index < items.size(); ++index) {
    const machine::OverlayItem* item = items[index];
    PlacedItem placed;
    placed.id = item->id;
    placed.index = index;
    placed.look = item->look;
    placed.lines = forms::WrapLines(machine::Utf8ToSjis(item->text), cells);
    if (item->place == Place::kBand) {
      if (placed.lines.empty()) continue;
      placed.x = picture.x;
      placed.w = picture.w;
      placed.line_height = plan.line_height;
      placed.h = static_cast<int>(placed.lines.size()) * plan.line_height;
      band.push_back(std::move(placed));
      continue;
    }
    // The corner: two thirds of the picture's height for a QR code's modules (pupils scan it
    // from their seats), the text below.
    placed.modules_wide = item->modules_wide;
    placed.modules = &item->modules;
    placed.line_height = text;
    int longest = 0;
    for (const std::string& line : placed.lines)
      longest = std::max(longest, machine::TextCells(line));
    const int text_w = longest * (text / 2);
    if (item->modules_wide > 0) {
      placed.module_pixels =
          std::max(1, std::min(picture.h * 2 / 3, picture.w) / (item->modules_wide + 8));
    }
    const int modules_w = (item->modules_wide + 8) * placed.module_pixels;  // 4 light around
    placed.w = std::min(picture.w, std::max(text_w + 2 * margin, modules_w));
    placed.h = (item->modules_wide > 0 ? modules_w : 0) +
               static_cast<int>(placed.lines.size()) * text + margin;
    corner.push_back(std::move(placed));
  }

  // The band: the items in the order given, the first at the top, as many whole items from
  // the first on as fit (the list's owner puts what matters most first); in the bars from
  // the picture's bottom down to the output's, else up from the picture's bottom.
  const int room = in_bars ? bars : picture.h;
  int used = 0;
  size_t end = 0;
  while (end < band.size() && used + band[end].h <= room) used += band[end++].h;
  if (end == 0 && !band.empty()) {
    // The first item is taller than the room: its first lines.
    PlacedItem& first = band.front();
    const size_t keep = std::max<size_t>(1, static_cast<size_t>(room / plan.line_height));
    first.lines.resize(std::min(keep, first.lines.size()));
    first.h = static_cast<int>(first.lines.size()) * plan.line_height;
    used = first.h;
    end = 1;
  }
  int y = in_bars ? picture.y + picture.h : picture.y + picture.h - used;
  for (size_t i = 0; i < end; ++i) {
    band[i].y = y;
    y += band[i].h;
    plan.items.push_back(std::move(band[i]));
  }
  int corner_y = picture.y;
  for (PlacedItem& placed : corner) {
    if (placed.modules_wide == 0) {
      // Text alone (the share's badge): in the black bars, where they hold it, else over the
      // picture's top left, the gauge's background, where no control stands.
      const int right_bar = width - (picture.x + picture.w);
      if (right_bar >= placed.w || picture.x >= placed.w || picture.y >= placed.h) {
        placed.x = right_bar >= placed.w || picture.x < placed.w ? width - placed.w : 0;
        placed.y = 0;
      } else {
        placed.x = picture.x;
        placed.y = picture.y;
      }
      plan.items.push_back(std::move(placed));
      continue;
    }
    placed.x = picture.x + picture.w - placed.w;
    placed.y = corner_y;
    corner_y += placed.h;
    plan.items.push_back(std::move(placed));
  }
  if (!plan.items.empty()) {
    int x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (const PlacedItem& p : plan.items) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x + p.w);
      y1 = std::max(y1, p.y + p.h);
    }
    plan.x = x0;
    plan.y = y0;
    plan.w = x1 - x0;
    plan.h = std::min(y1, height) - y0;
  }
  return plan;
}

std::optional<uint64_t> OverlayItemAt(const OverlayPlan& plan, int x, int y) {
  for (const PlacedItem& p : plan.items) {
    if (p.Contains(x, y)) return p.id;
  }
  return std::nullopt;
}

std::optional<size_t> OverlayIndexAt(const OverlayPlan& plan, int x, int y) {
  for (const PlacedItem& p : plan.items) {
    if (p.Contains(x, y)) return p.index;
  }
  return std::nullopt;
}

void DrawOverlay(const OverlayPlan& plan, const PixelLayout& layout, uint8_t* out, int pitch) {
  const int text = plan.text_height;
  const int margin = Margin(text);
  for (const PlacedItem& p : plan.items) {
    const Colours& colours = p.look == Look::kFault ? kFaultColours : kInformColours;
    const int bottom = std::min(p.y + p.h, plan.y + plan.h);
    uint8_t* top_left = out + static_cast<ptrdiff_t>(p.y - plan.y) * pitch + (p.x - plan.x) * 4;
    const uint32_t back = Pack(colours.back, layout);
    for (int y = p.y; y < bottom; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(top_left + static_cast<ptrdiff_t>(y - p.y) * pitch);
      std::fill(row, row + p.w, back);
    }
    int y = 0;
    if (p.modules_wide > 0 && p.modules != nullptr) {
      const uint8_t light[3] = {0xFF, 0xFF, 0xFF}, dark[3] = {0, 0, 0};
      const int size = (p.modules_wide + 8) * p.module_pixels;
      const int left = p.w - size;
      for (int my = 0; my < size && p.y + my < bottom; ++my) {
        auto* row =
            reinterpret_cast<uint32_t*>(top_left + static_cast<ptrdiff_t>(my) * pitch) + left;
        for (int mx = 0; mx < size; ++mx) {
          const int cx = mx / p.module_pixels - 4, cy = my / p.module_pixels - 4;
          const int at = cy * p.modules_wide + cx;
          const bool set = cx >= 0 && cy >= 0 && cx < p.modules_wide && cy < p.modules_wide &&
                           (*p.modules)[static_cast<size_t>(at)] != 0;
          row[mx] = Pack(set ? dark : light, layout);
        }
      }
      y = size;
    }
    const int line_height = p.line_height;
    const int lead = (line_height - text) / 2;
    for (const std::string& line : p.lines) {
      if (p.y + y + lead + text > bottom) break;
      DrawLine(line, text, colours, layout,
               top_left + static_cast<ptrdiff_t>(y + lead) * pitch + margin * 4, pitch,
               p.w - 2 * margin);
      y += line_height;
    }
  }
}

}  // namespace host
