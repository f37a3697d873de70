// SPDX-License-Identifier: GPL-2.0-or-later
#include "forms/form_draw.h"

#include <algorithm>
#include <string>
#include <vector>

#include "forms/runtime_texts.h"
#include "forms/sjis_text.h"
#include "machine/sjis.h"

namespace forms {

namespace {

using machine::TextPlane;

constexpr uint8_t kButtonFace = 15;
constexpr uint8_t kButtonText = 0;
constexpr uint8_t kHighlight = 15;  // the lit edges of a text box
constexpr uint8_t kShadow = 8;      // shadows and shaded edges
constexpr uint8_t kFocusFace = 1;   // the face of the focused button
constexpr uint8_t kFocusText = 15;
constexpr uint8_t kGroupFrame = 8;  // the ring of a frame control
constexpr uint8_t kCloseBox = 4;    // the control box in a form's title line

// Writes into a rectangle of the plane (the inside of a form) and nowhere else.
class Painter {
 public:
  Painter(TextPlane& plane, int left, int top, int right, int bottom)
      : plane_(plane),
        left_(std::max(0, left)),
        top_(std::max(0, top)),
        right_(std::min(machine::kTextCols, right)),
        bottom_(std::min(machine::kTextRows, bottom)) {}

  // Blank cells in `bg`.
  void Fill(int col, int row, int width, int height, uint8_t bg) {
    const int c0 = std::max(col, left_), c1 = std::min(col + width, right_);
    if (c0 >= c1) return;
    for (int r = std::max(row, top_); r < std::min(row + height, bottom_); ++r) {
      for (int c = c0; c < c1; ++c) plane_.At(c, r) = {' ', 0, bg, machine::CellPart::kSingle};
      // A full-width character cut in half by the fill is no character any more.
      if (c0 > 0 && plane_.At(c0 - 1, r).part == machine::CellPart::kLead) {
        plane_.At(c0 - 1, r).byte = ' ';
        plane_.At(c0 - 1, r).part = machine::CellPart::kSingle;
      }
      if (c1 < machine::kTextCols && plane_.At(c1, r).part == machine::CellPart::kTrail) {
        plane_.At(c1, r).byte = ' ';
        plane_.At(c1, r).part = machine::CellPart::kSingle;
      }
    }
  }

  // A Shift-JIS text from (col, row), at most `cells` cells, whole characters only.
  void Text(int col, int row, std::string_view s, uint8_t fg, uint8_t bg, int cells) {
    if (row < top_ || row >= bottom_) return;
    size_t i = 0;
    while (col < left_ && i < s.size()) {  // characters left of the clip are skipped
      const size_t n = machine::CharLength(s, i);
      col += static_cast<int>(n);
      cells -= static_cast<int>(n);
      i += n;
      if (col > left_) Fill(left_, row, col - left_, 1, bg);  // half a character cut off
    }
    const int limit = std::min(cells, right_ - col);
    if (limit > 0) plane_.Put(col, row, s.substr(i), fg, bg, limit);
  }

  // Recolours the cells of one row, keeping their characters.
  void Recolour(int col, int row, int width, uint8_t fg, uint8_t bg) {
    if (row < top_ || row >= bottom_) return;
    for (int c = std::max(col, left_); c < std::min(col + width, right_); ++c) {
      plane_.At(c, row).fg = fg;
      plane_.At(c, row).bg = bg;
    }
  }

 private:
  TextPlane& plane_;
  int left_, top_, right_, bottom_;
};

void DrawLabel(Painter& p, const Control& c, int x, int y) {
  const auto bg = static_cast<uint8_t>(c.BackColor());
  const auto fg = static_cast<uint8_t>(c.Enabled() ? c.ForeColor() : kDisabledColour);
  p.Fill(x, y, c.Width(), c.Height(), bg);
  const std::string shown = c.UseMnemonic() ? ParseCaption(c.Caption()).text : c.Caption();
  if (c.Width() < 2) {
    p.Text(x, y, shown, fg, bg, c.Width());
    return;
  }
  const auto lines = WrapLines(shown, c.Width());
  for (int i = 0; i < c.Height() && i < static_cast<int>(lines.size()); ++i) {
    p.Text(x, y + i, lines[i], fg, bg, c.Width());
  }
}

// A standard button ignores its BackColor (the property is kept): every button has the same
// white face, so a pupil knows it at once, with a drop shadow one cell to the right and
// below that also parts buttons stacked without a gap.
void DrawButton(Painter& p, const Control& c, int x, int y) {
  const int w = c.Width();
  const int h = c.Height();
  const bool focused = c.HasFocus() && c.CanTakeFocus();
  const uint8_t face = focused ? kFocusFace : kButtonFace;
  const uint8_t fg = focused ? kFocusText : c.Enabled() ? kButtonText : kDisabledColour;
  int face_w = w, face_h = h;
  if (h >= 2 && w >= 3) {
    face_w = w - 1;
    face_h = h - 1;
    p.Fill(x + w - 1, y + 1, 1, h - 1, kShadow);
    p.Fill(x + 1, y + h - 1, w - 1, 1, kShadow);
  }
  p.Fill(x, y, face_w, face_h, face);
  const std::string shown = ParseCaption(c.Caption()).text;
  const std::string fitted = shown.substr(0, machine::FitCells(shown, face_w));
  const int row = y + std::min((h - 1) / 2, face_h - 1);
  p.Text(x + (face_w - machine::TextCells(fitted)) / 2, row, fitted, fg, face, face_w);
}

void DrawMarked(Painter& p, const Control& c, int x, int y, std::string_view mark) {
  const auto bg = static_cast<uint8_t>(c.BackColor());
  const auto fg = static_cast<uint8_t>(c.Enabled() ? c.ForeColor() : kDisabledColour);
  p.Fill(x, y, c.Width(), c.Height(), bg);
  const int row = y + (c.Height() - 1) / 2;
  p.Text(x, row, mark, fg, bg, c.Width());
  const std::string shown = ParseCaption(c.Caption()).text;
  const int room = c.Width() - machine::TextCells(mark) - 1;
  if (room <= 0) return;
  const std::string fitted = shown.substr(0, machine::FitCells(shown, room));
  p.Text(x + machine::TextCells(mark) + 1, row, fitted, fg, bg, room);
  if (c.HasFocus() && c.CanTakeFocus()) {
    p.Recolour(x + machine::TextCells(mark) + 1, row, machine::TextCells(fitted), kFocusText,
               kFocusFace);
  }
}

void DrawTextBox(Painter& p, const Control& c, int x, int y) {
  const auto bg = static_cast<uint8_t>(c.BackColor());
  const auto fg = static_cast<uint8_t>(c.Enabled() ? c.ForeColor() : kDisabledColour);
  int fx = x, fy = y, fw = c.Width(), fh = c.Height();
  if (c.Height() >= 3 && c.Width() >= 3) {
    // Sunk into the form: shaded above and left, lit below and right.
    p.Fill(x, y, c.Width(), c.Height(), kHighlight);
    p.Fill(x, y, c.Width(), 1, kShadow);
    p.Fill(x, y, 1, c.Height(), kShadow);
    fx += 1, fy += 1, fw -= 2, fh -= 2;
  }
  p.Fill(fx, fy, fw, fh, bg);
  const std::string& text = c.Text();
  const bool focused = c.HasFocus() && c.CanTakeFocus();
  if (c.MultiLine()) {
    const auto lines = WrapLines(text, std::max(2, fw));
    for (int i = 0; i < fh && i < static_cast<int>(lines.size()); ++i) {
      p.Text(fx, fy + i, lines[i], fg, bg, fw);
    }
    return;
  }
  // One line: scrolled so that the cursor stays inside the field.
  const size_t cursor = std::min(c.Cursor(), text.size());
  size_t start = 0;
  while (static_cast<int>(cursor - start) > fw - 1 && start < cursor) {
    start += machine::CharLength(text, start);
  }
  p.Text(fx, fy, std::string_view(text).substr(start), fg, bg, fw);
  if (focused) {
    const int col = fx + static_cast<int>(cursor - start);
    const int width =
        cursor < text.size() ? static_cast<int>(machine::CharLength(text, cursor)) : 1;
    if (col < fx + fw) p.Recolour(col, fy, width, bg, fg);
  }
}

void DrawGroupFrame(Painter& p, const Control& c, int x, int y) {
  const auto bg = static_cast<uint8_t>(c.BackColor());
  p.Fill(x, y, c.Width(), c.Height(), kGroupFrame);
  p.Fill(x + 1, y + 1, c.Width() - 2, c.Height() - 2, bg);
  const std::string shown = ParseCaption(c.Caption()).text;
  p.Text(x + 1, y, shown, kTitleColour, kGroupFrame, c.Width() - 2);
}

}  // namespace

void DrawForm(const Form& form, TextPlane& plane) {
  const int l = form.Left(), t = form.Top(), w = form.Width(), h = form.Height();
  Painter outer(plane, l, t, l + w, t + h);
  outer.Fill(l, t, w, h, kFrameColour);
  const int title_room = w - 2 - (form.ControlBox() ? 3 : 0);
  outer.Text(l + 1, t, form.Caption(), kTitleColour, kFrameColour, title_room);
  if (form.ControlBox() && w >= 5)
    outer.Text(l + w - 3, t, BoxTexts().close_mark, kTitleColour, kCloseBox, 2);

  Painter inner(plane, l + 1, t + 1, l + w - 1, t + h - 1);
  inner.Fill(l + 1, t + 1, w - 2, h - 2, static_cast<uint8_t>(form.BackColor()));
  for (const auto& owned : form.Controls()) {
    const Control& c = *owned;
    if (!c.Visible() || c.Kind() == ControlKind::kTimer) continue;
    const int x = l + 1 + c.Left();
    const int y = t + 1 + c.Top();
    switch (c.Kind()) {
      case ControlKind::kLabel:
        DrawLabel(inner, c, x, y);
        break;
      case ControlKind::kCommandButton:
        DrawButton(inner, c, x, y);
        break;
      case ControlKind::kCheckBox:
        DrawMarked(inner, c, x, y, c.Value() == kValueChecked ? "[X]" : "[ ]");
        break;
      case ControlKind::kOptionButton:
        DrawMarked(inner, c, x, y, c.Value() == kValueSelected ? "(*)" : "( )");
        break;
      case ControlKind::kTextBox:
        DrawTextBox(inner, c, x, y);
        break;
      case ControlKind::kFrame:
        DrawGroupFrame(inner, c, x, y);
        break;
      case ControlKind::kTimer:
        break;
    }
  }
}

}  // namespace forms
