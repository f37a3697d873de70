// SPDX-License-Identifier: GPL-2.0-or-later
#include "forms/modal_boxes.h"

#include <algorithm>
#include <cctype>

#include "forms/runtime_texts.h"
#include "forms/sjis_text.h"
#include "machine/sjis.h"
#include "machine/text_plane.h"

namespace forms {

namespace {

using machine::InputEvent;
using machine::Key;

// Builds the message box and the input box as forms and wires their controls to record an answer;
// showing them and waiting is the runtime's part. Each maker wraps its text, works out the frame
// size from the content, adds labels and buttons, then attaches the handlers. A handler reports by
// writing the result and the closed flag into the ModalBox, and the runtime's nested loop ends
// once it sees that flag. The handlers hold a raw pointer to the box, so the box must stay alive
// as long as they can run.
struct ButtonDef {
  const char* script_name;
  std::string caption;  // Shift-JIS
  MsgBoxResult value;
};

// The order of the list fixes the order on screen, the tab order and the index into
// ModalBox::buttons. The enum can carry any int, so 2, for example, reaches the default and gives
// the single OK button.
std::vector<ButtonDef> ButtonSet(MsgBoxButtons set) {
  const RuntimeTexts& t = BoxTexts();
  const ButtonDef ok{"OK", t.ok_button, MsgBoxResult::kOk},
      cancel{"Cancel", t.cancel, MsgBoxResult::kCancel},
      yes{"Yes", t.yes_button, MsgBoxResult::kYes}, no{"No", t.no_button, MsgBoxResult::kNo},
      retry{"Retry", t.retry_button, MsgBoxResult::kRetry};
  switch (set) {
    case MsgBoxButtons::kOkCancel:
      return {ok, cancel};
    case MsgBoxButtons::kYesNoCancel:
      return {yes, no, cancel};
    case MsgBoxButtons::kYesNo:
      return {yes, no};
    case MsgBoxButtons::kRetryCancel:
      return {retry, cancel};
    default:  // kOk, and any other number
      return {ok};
  }
}

constexpr int kButtonHeight = 3;
constexpr int kButtonGap = 2;
constexpr int kMaxTextWidth = 70;

// A centred form of the given inside size.
std::unique_ptr<Form> CentredForm(FormHost& host, const char* name, std::string_view title,
                                  int inner_height, int inner_width) {
  // The extra two are the frame. Clamping to the screen keeps top and left from going negative: at
  // full height, top is 0.
  const int height = std::min(machine::kTextRows, inner_height + 2);
  const int width = std::min(machine::kTextCols, inner_width + 2);
  return std::make_unique<Form>(host, FormSpec{.name = name,
                                               .caption = std::string(title),
                                               .top = (machine::kTextRows - height) / 2,
                                               .left = (machine::kTextCols - width) / 2,
                                               .height = height,
                                               .width = width,
                                               .back_color = 7,
                                               .fore_color = 0,
                                               .control_box = false});
}

// Lays out a row of buttons, centred at `row`, wired to close the box with their value.
void AddButtons(ModalBox& box, const std::vector<ButtonDef>& defs, int row, int inner_width,
                int first_tab) {
  std::vector<std::string> captions;
  int total = 0;
  for (const ButtonDef& d : defs) {
    captions.push_back(d.caption);
    // Cells are counted on the parsed caption, so the ampersand of an access key takes no room. In
    // the input box "OK" is 2 + 4, raised to 10, and キャンセル is 10 + 4 = 14; with the gap the row
    // takes 26 cells.
    total += std::max(10, machine::TextCells(ParseCaption(captions.back()).text) + 4);
  }
  total += kButtonGap * (static_cast<int>(defs.size()) - 1);
  // A 26-cell row in a width of 40 starts at column 7, and its second button at 7 + 10 + 2 = 19.
  int col = std::max(0, (inner_width - total) / 2);
  for (size_t i = 0; i < defs.size(); ++i) {
    // Must stay the same formula as in the total above and in MakeMessageBox, or the row is no
    // longer centred in the width reserved for it.
    const int width = std::max(10, machine::TextCells(ParseCaption(captions[i]).text) + 4);
    Control& b = box.form->Add({.name = defs[i].script_name,
                                .kind = ControlKind::kCommandButton,
                                .top = row,
                                .left = col,
                                .height = kButtonHeight,
                                .width = width,
                                .tab_index = first_tab + static_cast<int>(i),
                                .caption = captions[i]});
    // Entries follow the order of defs; both makers attach on_click by index and depend on it.
    box.buttons.emplace_back(defs[i].script_name, &b);
    col += width + kButtonGap;
  }
}

// The labels stay out of the tab order, and mnemonics are off so that an ampersand in the caller's
// text is not taken for an access key.
void AddLines(Form& form, const std::vector<std::string>& lines, int first_row, int width) {
  for (size_t i = 0; i < lines.size(); ++i) {
    form.Add({.name = "Line" + std::to_string(i + 1),
              .kind = ControlKind::kLabel,
              .top = first_row + static_cast<int>(i),
              .left = 2,
              .height = 1,
              .width = width,
              .tab_stop = false,
              .caption = lines[i],
              .use_mnemonic = false});
  }
}

// Left and Right between the buttons of a box.
bool MoveAmongButtons(ModalBox& box, const InputEvent& ev) {
  if (ev.key != Key::kLeft && ev.key != Key::kRight) return false;
  Form& form = *box.form;
  form.MoveFocus(form.NextInTabOrder(form.Focused(), ev.key == Key::kLeft));
  return true;
}

}  // namespace

// Null means the set has no such button, which is how the Esc handling finds out whether there is
// a Cancel.
Control* ModalBox::Button(std::string_view script_name) const {
  for (const auto& [name, control] : buttons) {
    if (name == script_name) return control;
  }
  return nullptr;
}

std::unique_ptr<ModalBox> MakeMessageBox(FormHost& host, std::string_view text,
                                         MsgBoxButtons buttons, std::string_view title) {
  auto box = std::make_unique<ModalBox>();
  box->text = std::string(text);
  box->title = std::string(title);
  const std::vector<ButtonDef> defs = ButtonSet(buttons);

  auto lines = WrapLines(text, kMaxTextWidth);
  // Leaves room for the frame, the blank rows around the text, the buttons and a blank row below
  // them. Lines past the limit are not shown, while box->text keeps the whole message.
  const int max_lines = machine::kTextRows - 2 - 2 - kButtonHeight - 1;
  if (static_cast<int>(lines.size()) > max_lines) lines.resize(max_lines);
  int widest = machine::TextCells(title);
  for (const auto& l : lines) widest = std::max(widest, machine::TextCells(l));
  int buttons_width = kButtonGap * (static_cast<int>(defs.size()) - 1);
  for (const ButtonDef& d : defs) {
    buttons_width += std::max(10, machine::TextCells(ParseCaption(d.caption).text) + 4);
  }
  // For Yes and No the buttons take 10 + 12 + 2 = 24 cells, so the inside is at least 28 wide; a
  // lone 了解 needs 10 + 4, and the minimum of 24 applies.
  const int inner_width = std::max({widest + 4, buttons_width + 4, 24});
  const int n = static_cast<int>(lines.size());
  box->form = CentredForm(host, "MsgBox", title, n + 2 + kButtonHeight + 1, inner_width);

  AddLines(*box->form, lines, 1, inner_width - 4);
  AddButtons(*box, defs, n + 2, inner_width, 0);
  for (size_t i = 0; i < defs.size(); ++i) {
    // Returning the unique_ptr moves only the pointer, so the address captured here stays valid.
    ModalBox* raw = box.get();
    const MsgBoxResult value = defs[i].value;
    box->buttons[i].second->on_click = [raw, value] {
      raw->result = value;
      raw->closed = true;
    };
  }
  ModalBox* raw = box.get();
  box->form->key_filter = [raw](const InputEvent& ev) {
    if (ev.key == Key::kCharacter && !ev.ctrl) {
      return raw->form->HandleAccessKey(ev.ch);  // the letter alone or with Alt
    }
    if (ev.key == Key::kEscape) {
      Control* target = raw->Button("Cancel");
      // A Yes/No box has no Cancel and more than one button, so Esc is consumed and the box stays
      // open.
      if (target == nullptr && raw->buttons.size() == 1) target = raw->buttons[0].second;
      if (target != nullptr) raw->form->ClickControl(*target);
      return true;
    }
    return MoveAmongButtons(*raw, ev);
  };
  return box;
}

std::unique_ptr<ModalBox> MakeInputBox(FormHost& host, std::string_view prompt,
                                       std::string_view title) {
  auto box = std::make_unique<ModalBox>();
  box->is_input_box = true;
  box->text = std::string(prompt);
  box->title = std::string(title);

  auto lines = WrapLines(prompt, kMaxTextWidth);
  // Three rows more than in the message box go to the entry field: n prompt lines make a form of n
  // + 11 rows with its frame.
  const int max_lines = machine::kTextRows - 2 - 2 - 3 - kButtonHeight - 1;
  if (static_cast<int>(lines.size()) > max_lines) lines.resize(max_lines);
  int widest = machine::TextCells(title);
  for (const auto& l : lines) widest = std::max(widest, machine::TextCells(l));
  const int inner_width = std::max(widest + 4, 40);
  const int n = static_cast<int>(lines.size());
  box->form = CentredForm(host, "InputBox", title, n + 2 + 3 + kButtonHeight + 1, inner_width);

  AddLines(*box->form, lines, 1, inner_width - 4);
  box->field = &box->form->Add({.name = "Field",
                                .kind = ControlKind::kTextBox,
                                .top = n + 1,
                                .left = 2,
                                .height = 3,
                                .width = inner_width - 4,
                                .tab_index = 0,
                                .back_color = 15});
  // OK must be first and Cancel second, because the handlers below use indexes 0 and 1. Tab
  // indexes start at 1, after the field's 0.
  AddButtons(
      *box, {{"OK", "OK", MsgBoxResult::kOk}, {"Cancel", BoxTexts().cancel, MsgBoxResult::kCancel}},
      n + 4, inner_width, 1);
  ModalBox* raw = box.get();
  // Both buttons, and Enter or Esc in the field, end here; cancelling discards what was typed.
  auto finish = [raw](bool ok) {
    raw->typed = ok ? raw->field->Text() : std::string();
    raw->result = ok ? MsgBoxResult::kOk : MsgBoxResult::kCancel;
    raw->closed = true;
  };
  box->buttons[0].second->on_click = [finish] { finish(true); };
  box->buttons[1].second->on_click = [finish] { finish(false); };
  box->field->on_key_press = [finish](int& code) {
    if (code == kAsciiEnter || code == kAsciiEscape) {
      finish(code == kAsciiEnter);
      // The code is passed by reference, so clearing it keeps Enter or Esc from going back to the
      // caller as a character.
      code = 0;
    }
  };
  box->form->text_sink = box->field;
  box->form->key_filter = [raw](const InputEvent& ev) {
    if (ev.key == Key::kEscape) {
      raw->form->ClickControl(*raw->buttons[1].second);
      return true;
    }
    // While the field has the focus, Left and Right are not used to move between the buttons.
    if (raw->form->Focused() != raw->field) return MoveAmongButtons(*raw, ev);
    return false;
  };
  return box;
}

}  // namespace forms
