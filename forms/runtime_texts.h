// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The texts the form runtime draws itself, in Shift-JIS: the modal boxes' buttons and the
// mark of a form's control box.

#include <string>

namespace forms {

struct RuntimeTexts {
  std::string ok_button, cancel, yes_button, no_button, retry_button, close_mark;
};

// Converted once, on first use.
const RuntimeTexts& BoxTexts();

}  // namespace forms
