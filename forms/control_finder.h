// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What a front end that names controls (a headless script's click) may do with them: find
// one by its form's name, its name and its index in a control array, and click it as the
// mouse would. The open message box and input box count as the forms "MsgBox" and
// "InputBox", their buttons as the controls "OK", "Yes", "No", "Cancel" and "Retry".
// The form runtime implements it.

#include <string_view>

namespace forms {

class Control;

struct FoundControl {
  enum class Miss {
    kNone,       // `control` is the one asked for
    kNoForm,     // no form of that name
    kNoBox,      // "MsgBox" or "InputBox", but no such box is open
    kNoButton,   // the open box has no button of that name
    kNoControl,  // the form has no control of that name and index
  };
  Control* control = nullptr;
  Miss miss = Miss::kNone;
};

class ControlFinder {
 public:
  virtual ~ControlFinder() = default;
  // `index` is the element of a control array ("Option3(1)": "Option3", 1), or -1.
  virtual FoundControl FindControl(std::string_view form, std::string_view name, int index) = 0;
  // What a mouse click on `control` does: nothing where the mouse could not reach it (a
  // control under an open box, on a hidden form, hidden or disabled itself); otherwise it
  // takes the focus where it can (the old control's lost focus first), then its click. A
  // button of the open box is pressed.
  virtual void Click(Control& control) = 0;
};

}  // namespace forms
