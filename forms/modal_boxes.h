// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The message box and the input box: small forms, centred on the screen and sized to their
// texts, that the runtime runs modally (forms/runtime.h).
//
// Message box: the title in the frame's top line (empty without one), the text (byte 13
// starts a new line), a row of buttons; the first button has the focus. A button's access
// letter works alone or with Alt; Esc presses Cancel, or the only button of a one-button
// box; Left and Right move between the buttons.
//
// Input box: the title, the prompt (byte 13 starts a new line), an empty entry field with
// the focus, and OK and Cancel. Enter in the field means OK and Esc means Cancel; typed
// text always goes into the field.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/form.h"
#include "forms/msg_box.h"

namespace forms {

struct ModalBox {
  std::unique_ptr<Form> form;
  bool is_input_box = false;
  std::string text;  // message or prompt
  std::string title;
  bool closed = false;
  MsgBoxResult result = MsgBoxResult::kNone;  // the pressed button
  std::string typed;                          // the input box's answer
  Control* field = nullptr;
  // The buttons by their script names: "OK", "Yes", "No", "Cancel", "Retry".
  std::vector<std::pair<std::string, Control*>> buttons;

  Control* Button(std::string_view script_name) const;
};

std::unique_ptr<ModalBox> MakeMessageBox(FormHost& host, std::string_view text,
                                         MsgBoxButtons buttons, std::string_view title);
std::unique_ptr<ModalBox> MakeInputBox(FormHost& host, std::string_view prompt,
                                       std::string_view title);

}  // namespace forms
