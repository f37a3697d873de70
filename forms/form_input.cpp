// SPDX-License-Identifier: GPL-2.0-or-later
// Keyboard and mouse input of a form and the editing of its text boxes.
//
// Keys: Tab and Shift+Tab walk the tab order; Enter or Space on a button clicks it; Space
// ticks a check box or selects an option button; the arrow keys move between the option
// buttons of the form, in their order on the screen; Alt+letter is the access key of a
// caption. A text box takes Backspace, Delete, Left, Right, Home and End; printable
// characters reach it only as typed text (kText), never as key events, because a host
// window sends both for one key stroke.

#include <algorithm>
#include <cctype>

#include "forms/form.h"
#include "forms/sjis_text.h"
#include "machine/sjis.h"

namespace forms {

using machine::InputEvent;
using machine::Key;

void Control::TypeText(std::string_view sjis) {
  size_t i = 0;
  while (i < sjis.size()) {
    const size_t n = machine::CharLength(sjis, i);
    const auto b = static_cast<uint8_t>(sjis[i]);
    int code = CharCode(sjis, i);
    i += n;
    if (n == 1 && (b < 0x20 || b == 0x7F)) continue;  // control bytes are not typed
    if (on_key_press) on_key_press(code);
    if (code == 0) continue;
    const std::string bytes = CodeToSjis(code);
    cursor_ = std::min(cursor_, text_.size());
    text_.insert(cursor_, bytes);
    cursor_ += bytes.size();
    Changed();
  }
}

void Control::EditKey(const InputEvent& ev) {
  int code = 0;
  switch (ev.key) {
    case Key::kEnter:
      code = kAsciiEnter;
      break;
    case Key::kBackspace:
      code = kAsciiBackspace;
      break;
    case Key::kEscape:
      code = kAsciiEscape;
      break;
    default:
      break;
  }
  if (code != 0 && on_key_press) {
    on_key_press(code);
    if (code == 0) return;  // swallowed
  }
  cursor_ = std::min(cursor_, text_.size());
  switch (ev.key) {
    case Key::kEnter:
      if (multi_line_) {
        text_.insert(cursor_, "\r\n");
        cursor_ += 2;
      }
      break;
    case Key::kBackspace:
      if (cursor_ > 0) {
        const size_t start = PrevCharStart(text_, cursor_);
        text_.erase(start, cursor_ - start);
        cursor_ = start;
      }
      break;
    case Key::kDelete:
      if (cursor_ < text_.size()) text_.erase(cursor_, machine::CharLength(text_, cursor_));
      break;
    case Key::kLeft:
      if (cursor_ > 0) cursor_ = PrevCharStart(text_, cursor_);
      break;
    case Key::kRight:
      if (cursor_ < text_.size()) cursor_ += machine::CharLength(text_, cursor_);
      break;
    case Key::kHome:
      cursor_ = 0;
      break;
    case Key::kEnd:
      cursor_ = text_.size();
      break;
    default:
      return;
  }
  Changed();
}

void Form::HandleKey(const InputEvent& ev) {
  if (key_filter && key_filter(ev)) return;
  if (ev.alt && ev.key == Key::kCharacter) {
    HandleAccessKey(ev.ch);
    return;
  }
  if (ev.ctrl || ev.alt) return;
  forms::Control* focused = (focus_ != nullptr && focus_->CanTakeFocus()) ? focus_ : nullptr;
  if (ev.key == Key::kTab) {
    if (forms::Control* next = NextInTabOrder(focus_, ev.shift)) MoveFocus(next);
    return;
  }
  if (focused == nullptr) return;
  switch (focused->Kind()) {
    case ControlKind::kCommandButton:
      if (ev.key == Key::kEnter || ev.key == Key::kSpace) ClickControl(*focused);
      break;
    case ControlKind::kCheckBox:
      if (ev.key == Key::kSpace) ClickControl(*focused);
      break;
    case ControlKind::kOptionButton:
      if (ev.key == Key::kSpace) {
        ClickControl(*focused);
      } else if (ev.key == Key::kUp || ev.key == Key::kLeft) {
        MoveInOptionGroup(*focused, -1);
      } else if (ev.key == Key::kDown || ev.key == Key::kRight) {
        MoveInOptionGroup(*focused, +1);
      }
      break;
    case ControlKind::kTextBox:
      focused->EditKey(ev);
      break;
    default:
      break;
  }
}

void Form::HandleText(std::string_view utf8) {
  forms::Control* target = focus_;
  if (target == nullptr || target->Kind() != ControlKind::kTextBox || !target->CanTakeFocus()) {
    target = text_sink;
  }
  if (target == nullptr || !target->CanTakeFocus()) return;
  target->TypeText(machine::Utf8ToSjis(utf8));
}

void Form::HandleMouseDown(int col, int row) {
  const int x = col - (left_ + 1);
  const int y = row - (top_ + 1);
  if (control_box_ && row == top_ && col >= left_ + width_ - 4 && col < left_ + width_ - 1) {
    host_.CloseRequested();
    return;
  }
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    forms::Control& c = **it;
    if (c.Kind() == ControlKind::kTimer || !c.Visible()) continue;
    if (y < c.Top() || y >= c.Top() + c.Height() || x < c.Left() || x >= c.Left() + c.Width()) {
      continue;
    }
    // The topmost control under the pointer takes the click, or nobody does.
    if (!c.Enabled()) return;
    if (!c.CanTakeFocus()) {
      if (c.on_click) c.on_click();
      return;
    }
    ClickControl(c);
    if (c.Kind() == ControlKind::kTextBox && c.HasFocus()) {
      // The cursor goes to the clicked character, or to the end of the text.
      const int field_col = x - c.Left() - (c.Height() >= 3 ? 1 : 0);
      const size_t pos = machine::FitCells(c.text_, std::max(0, field_col));
      c.cursor_ = pos;
      Changed();
    }
    return;
  }
}

void Form::ClickControl(forms::Control& c) {
  if (!c.CanTakeFocus()) return;
  MoveFocus(&c);
  // A lost focus handler may have disabled or hidden the control.
  if (!c.CanTakeFocus()) return;
  if (c.Kind() == ControlKind::kCheckBox) {
    c.SetValue(c.Value() == kValueChecked ? 0 : kValueChecked);
  } else if (c.Kind() == ControlKind::kOptionButton) {
    SelectOption(c);
  }
  if (c.on_click) c.on_click();
}

bool Form::HandleAccessKey(char letter) {
  const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  for (size_t i = 0; i < controls_.size(); ++i) {
    forms::Control& c = *controls_[i];
    if (c.Kind() == ControlKind::kTimer || c.Kind() == ControlKind::kTextBox) continue;
    if (!c.Visible() || !c.Enabled() || !c.UseMnemonic()) continue;
    if (ParseCaption(c.Caption()).access_key != wanted) continue;
    if (c.CanTakeFocus()) {
      ClickControl(c);
    } else if (forms::Control* next = NextInTabOrder(&c, false)) {
      MoveFocus(next);  // a label's access key leads to the control after it
    }
    return true;
  }
  return false;
}

void Form::MoveInOptionGroup(forms::Control& from, int step) {
  std::vector<forms::Control*> group;
  for (auto& c : controls_) {
    if (c->Kind() == ControlKind::kOptionButton && c->CanTakeFocus()) group.push_back(c.get());
  }
  std::stable_sort(group.begin(), group.end(), [](const auto* a, const auto* b) {
    return std::make_pair(a->Top(), a->Left()) < std::make_pair(b->Top(), b->Left());
  });
  const auto it = std::find(group.begin(), group.end(), &from);
  if (it == group.end() || group.size() < 2) return;
  const int n = static_cast<int>(group.size());
  const int next = ((static_cast<int>(it - group.begin()) + step) % n + n) % n;
  ClickControl(*group[next]);
}

}  // namespace forms
