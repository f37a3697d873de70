// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/sdl/strip.h"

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

using Tint = PlacedItem::Tint;

constexpr int kGlyphPixels = 16;  // a glyph's height, and a full-width one's width

struct Colours {
  uint8_t text[3];
  uint8_t back[3];
};
// A note: light grey on near black; a fault: white on the palette's red; a panel's ground.
constexpr Colours kNoteColours{{0xEE, 0xEE, 0xEE}, {0x20, 0x20, 0x20}};
constexpr Colours kFaultColours{{0xFF, 0xFF, 0xFF}, {0xC0, 0x00, 0x00}};
constexpr Colours kBlackColours{{0xEE, 0xEE, 0xEE}, {0x00, 0x00, 0x00}};

const Colours& ColoursOf(Tint tint) {
  switch (tint) {
    case Tint::kFault:
      return kFaultColours;
    case Tint::kBlack:
      return kBlackColours;
    case Tint::kNote:
      break;
  }
  return kNoteColours;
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

// The Shift-JIS of "…" and "×".
constexpr std::string_view kEllipsis = "\x81\x63";
constexpr std::string_view kCross = "\x81\x7E";

// A message's text as one line of at most `cells` cells: its line breaks as blanks, cut
// with "…" where it is longer.
std::string CutLine(std::string_view utf8, int cells) {
  std::string sjis = machine::Utf8ToSjis(utf8);
  for (char& c : sjis) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  if (machine::TextCells(sjis) <= cells) return sjis;
  const int room = cells - machine::TextCells(kEllipsis);
  if (room <= 0) return std::string(kEllipsis.substr(0, cells >= 2 ? 2 : 0));
  sjis.resize(machine::FitCells(sjis, room));
  sjis += kEllipsis;
  return sjis;
}

Tint TintOf(const machine::OverlayItem& item) {
  return item.look == machine::OverlayItem::Look::kFault ? Tint::kFault : Tint::kNote;
}

// The geometry every line of the strip and of a panel shares.
struct Lines {
  int text = 0;    // glyph height
  int margin = 0;  // left and right of a text, and between lines
  int line = 0;    // from one line's top to the next's
  int half = 0;    // a cell's width
  int cross_w = 0;
  int CellsIn(int w) const { return std::max(2, (w - 2 * margin) / half); }
};

// A message's line at `y` from `x`, `w` wide with its × at the right: its text cut to fit.
void PlaceLine(const machine::OverlayItem& message, const Lines& g, int x, int y, int w,
               std::vector<PlacedItem>& items) {
  PlacedItem line;
  line.hit = {OverlayHit::Kind::kOpen, message.id, 0};
  line.tint = TintOf(message);
  line.x = x;
  line.y = y;
  line.w = std::max(0, w - g.cross_w - 2);
  line.h = g.line - 2;
  line.line_height = g.line - 2;
  line.lines.push_back(CutLine(message.text, g.CellsIn(line.w)));
  PlacedItem cross = line;
  cross.hit.kind = OverlayHit::Kind::kDismiss;
  cross.x = x + w - g.cross_w;
  cross.w = g.cross_w;
  cross.lines = {std::string(kCross)};
  cross.centred = true;
  items.push_back(std::move(line));
  items.push_back(std::move(cross));
}

// The black ground of a panel from `top` down to the strip, as wide as the strip.
PlacedItem Ground(const PictureRect& strip, int top) {
  PlacedItem ground;
  ground.tint = Tint::kBlack;
  ground.x = strip.x;
  ground.y = top;
  ground.w = strip.w;
  ground.h = strip.y - top;
  return ground;
}

void Bound(OverlayPlan& plan, int width, int height) {
  if (plan.items.empty()) return;
  int x0 = width, y0 = height, x1 = 0, y1 = 0;
  for (const PlacedItem& p : plan.items) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x + p.w);
    y1 = std::max(y1, p.y + p.h);
  }
  plan.x = std::max(0, x0);
  plan.y = std::max(0, y0);
  plan.w = std::min(x1, width) - plan.x;
  plan.h = std::min(y1, height) - plan.y;
  if (plan.w <= 0 || plan.h <= 0) plan.w = plan.h = 0;
}

}  // namespace

OverlayPlan PlanOverlay(const WindowLayout& layout, int width, int height,
                        const std::vector<const machine::OverlayItem*>& messages,
                        const std::vector<const machine::OverlayItem*>& share,
                        const Opened& opened) {
  OverlayPlan plan;
  plan.text_height = layout.text_height;
  plan.margin = layout.margin;
  plan.strip = layout.strip;
  const PictureRect& strip = layout.strip;
  const PictureRect& picture = layout.picture;
  Lines g;
  g.text = layout.text_height;
  g.margin = layout.margin;
  g.line = layout.line_height;
  g.half = g.text / 2;
  g.cross_w = g.text + 2 * g.margin;
  if (strip.w <= 0 || strip.h <= 0 || g.half <= 0) return plan;
  const int rows = std::clamp((strip.h - g.margin / 2) / g.line, 0, kStripRows);
  plan.on_strip = std::min(messages.size(), static_cast<size_t>(rows));
  plan.counted = messages.size() - plan.on_strip;
  auto row_y = [&](int row) { return strip.y + g.margin / 2 + row * g.line; };

  // The column at the right: the share's badge at the top, the count at the bottom.
  struct ColumnEntry {
    int row;
    std::string text;
    OverlayHit hit;
  };
  std::vector<ColumnEntry> column;
  for (size_t i = 0; i < share.size(); ++i) {
    if (share[i]->modules_wide > 0 || rows == 0) continue;
    column.push_back({0, share[i]->text, {}});
    break;
  }
  if (plan.counted > 0) {
    if (!column.empty() && rows == 1) column.clear();  // one line: the count before the badge
    column.push_back({rows - 1,
                      "ほか " + std::to_string(plan.counted) + " 件",
                      {OverlayHit::Kind::kList, 0, 0}});
  }
  int column_w = 0;
  for (const ColumnEntry& entry : column) {
    const int cells = machine::TextCells(machine::Utf8ToSjis(entry.text));
    column_w = std::max(column_w, cells * g.half + 2 * g.margin);
  }
  column_w = std::min(column_w, strip.w / 2);
  const int lines_w = column_w > 0 ? strip.w - column_w - g.margin : strip.w;
  for (size_t i = 0; i < plan.on_strip; ++i) {
    PlaceLine(*messages[i], g, strip.x, row_y(static_cast<int>(i)), lines_w, plan.items);
  }
  for (const ColumnEntry& entry : column) {
    PlacedItem placed;
    placed.hit = entry.hit;
    placed.x = strip.x + strip.w - column_w;
    placed.y = row_y(entry.row);
    placed.w = column_w;
    placed.h = g.line - 2;
    placed.line_height = g.line - 2;
    placed.lines.push_back(CutLine(entry.text, g.CellsIn(column_w)));
    plan.items.push_back(std::move(placed));
  }

  // What the teacher opened, rising from the strip over the picture's bottom: at most as
  // many lines as the picture holds.
  const int most_lines = picture.h > 0 ? std::max(1, (picture.h - g.margin) / g.line) : 0;
  if (opened.kind == Opened::Kind::kMessage && most_lines > 0) {
    const auto found = std::find_if(messages.begin(), messages.end(),
                                    [&](const auto* m) { return m->id == opened.id; });
    if (found != messages.end()) {
      const machine::OverlayItem& message = **found;
      PlacedItem whole;
      whole.hit = {OverlayHit::Kind::kOpen, message.id, 0};
      whole.tint = TintOf(message);
      whole.x = strip.x;
      whole.w = std::max(0, strip.w - g.cross_w - 2);
      whole.line_height = g.line;
      whole.lines = forms::WrapLines(machine::Utf8ToSjis(message.text), g.CellsIn(whole.w));
      if (whole.lines.empty()) whole.lines.emplace_back();
      if (static_cast<int>(whole.lines.size()) > most_lines) whole.lines.resize(most_lines);
      whole.h = static_cast<int>(whole.lines.size()) * g.line;
      whole.y = strip.y - g.margin / 2 - whole.h;
      plan.items.push_back(Ground(strip, whole.y - g.margin / 2));
      PlacedItem cross = whole;
      cross.hit.kind = OverlayHit::Kind::kDismiss;
      cross.x = strip.x + strip.w - g.cross_w;
      cross.w = g.cross_w;
      cross.h = g.line - 2;
      cross.line_height = g.line - 2;
      cross.lines = {std::string(kCross)};
      cross.centred = true;
      plan.items.push_back(std::move(whole));
      plan.items.push_back(std::move(cross));
    }
  } else if (opened.kind == Opened::Kind::kList && plan.counted > 0 && most_lines > 0) {
    const int shown = std::min(static_cast<int>(plan.counted), most_lines);
    const int top = strip.y - g.margin / 2 - shown * g.line;
    plan.items.push_back(Ground(strip, top - g.margin / 2));
    for (int i = 0; i < shown; ++i) {
      PlaceLine(*messages[plan.on_strip + static_cast<size_t>(i)], g, strip.x, top + i * g.line,
                lines_w, plan.items);
    }
  }

  // A QR code (the share's address): two thirds of the picture's height for its modules
  // (pupils scan it from their seats), the text below, at the picture's top right.
  int corner_y = picture.y;
  for (size_t i = 0; i < share.size() && picture.h > 0; ++i) {
    const machine::OverlayItem& item = *share[i];
    if (item.modules_wide <= 0) continue;
    PlacedItem placed;
    placed.hit = {OverlayHit::Kind::kShare, 0, i};
    placed.tint = TintOf(item);
    placed.modules_wide = item.modules_wide;
    placed.modules = &item.modules;
    placed.line_height = g.text;
    placed.lines = forms::WrapLines(machine::Utf8ToSjis(item.text), g.CellsIn(picture.w));
    int longest = 0;
    for (const std::string& line : placed.lines)
      longest = std::max(longest, machine::TextCells(line));
    placed.module_pixels =
        std::max(1, std::min(picture.h * 2 / 3, picture.w) / (item.modules_wide + 8));
    const int modules_w = (item.modules_wide + 8) * placed.module_pixels;  // 4 light around
    placed.w = std::min(picture.w, std::max(longest * g.half + 2 * g.margin, modules_w));
    placed.h = modules_w + static_cast<int>(placed.lines.size()) * g.text + g.margin;
    placed.x = picture.x + picture.w - placed.w;
    placed.y = corner_y;
    corner_y += placed.h;
    plan.items.push_back(std::move(placed));
  }
  Bound(plan, width, height);
  return plan;
}

std::optional<OverlayHit> OverlayHitAt(const OverlayPlan& plan, int x, int y) {
  for (auto p = plan.items.rbegin(); p != plan.items.rend(); ++p) {
    if (p->Contains(x, y)) return p->hit;
  }
  const PictureRect& s = plan.strip;
  if (x >= s.x && y >= s.y && x < s.x + s.w && y < s.y + s.h) return OverlayHit{};
  return std::nullopt;
}

OverlayPlan PlanParagraphs(int width, int height, const std::vector<std::string>& paragraphs) {
  OverlayPlan plan;
  Lines g;
  g.text = kMinTextPixels;
  g.margin = g.text / 4;
  g.line = g.text + g.margin;
  g.half = g.text / 2;
  plan.text_height = g.text;
  plan.margin = g.margin;
  int y = 0;
  for (const std::string& text : paragraphs) {
    if (y + g.line > height) break;
    PlacedItem block;
    block.x = 0;
    block.y = y;
    block.w = width;
    block.line_height = g.line;
    block.lines = forms::WrapLines(machine::Utf8ToSjis(text), g.CellsIn(width));
    const int room = (height - y) / g.line;
    if (static_cast<int>(block.lines.size()) > room) block.lines.resize(room);
    block.h = static_cast<int>(block.lines.size()) * g.line;
    y += block.h + g.margin;
    plan.items.push_back(std::move(block));
  }
  Bound(plan, width, height);
  return plan;
}

void DrawOverlay(const OverlayPlan& plan, const PixelLayout& layout, uint8_t* out, int pitch) {
  const int text = plan.text_height;
  const int margin = plan.margin;
  for (const PlacedItem& p : plan.items) {
    const Colours& colours = ColoursOf(p.tint);
    const int left = std::max(p.x, plan.x), right = std::min(p.x + p.w, plan.x + plan.w);
    const int top = std::max(p.y, plan.y), bottom = std::min(p.y + p.h, plan.y + plan.h);
    if (left >= right || top >= bottom) continue;
    // The item's own top left, which may lie outside the buffer only where it is cut off.
    auto at = [&](int x, int y) {
      return out + static_cast<ptrdiff_t>(y - plan.y) * pitch +
             static_cast<ptrdiff_t>(x - plan.x) * 4;
    };
    const uint32_t back = Pack(colours.back, layout);
    for (int y = top; y < bottom; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(at(left, y));
      std::fill(row, row + (right - left), back);
    }
    if (p.x < plan.x || p.y < plan.y || p.x + p.w > plan.x + plan.w) continue;  // no text cut
    int y = 0;
    if (p.modules_wide > 0 && p.modules != nullptr) {
      const uint8_t light[3] = {0xFF, 0xFF, 0xFF}, dark[3] = {0, 0, 0};
      const int size = (p.modules_wide + 8) * p.module_pixels;
      const int code_left = p.w - size;
      for (int my = 0; my < size && p.y + my < bottom; ++my) {
        auto* row = reinterpret_cast<uint32_t*>(at(p.x + code_left, p.y + my));
        for (int mx = 0; mx < size; ++mx) {
          const int cx = mx / p.module_pixels - 4, cy = my / p.module_pixels - 4;
          const int bit = cy * p.modules_wide + cx;
          const bool set = cx >= 0 && cy >= 0 && cx < p.modules_wide && cy < p.modules_wide &&
                           (*p.modules)[static_cast<size_t>(bit)] != 0;
          row[mx] = Pack(set ? dark : light, layout);
        }
      }
      y = size;
    }
    const int lead = (p.line_height - text) / 2;
    for (const std::string& line : p.lines) {
      if (p.y + y + lead + text > bottom) break;
      const int line_w = machine::TextCells(line) * (text / 2);
      const int x = p.centred ? std::max(0, (p.w - line_w) / 2) : margin;
      DrawLine(line, text, colours, layout, at(p.x + x, p.y + y + lead), pitch,
               p.centred ? p.w - x : p.w - 2 * margin);
      y += p.line_height;
    }
  }
}

}  // namespace host
