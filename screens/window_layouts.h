// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The tables of the two windows: the main window "Pirun" and the settings dialog "Fsettei",
// each the form and its controls in the form's list order. Positions count from the first
// cell inside the form's frame. Runtime::AddForm builds a form from its table.

#include "forms/form.h"

namespace screens {

forms::FormLayout MainWindowLayout();      // screens/main_window_layout.cpp
forms::FormLayout SettingsDialogLayout();  // screens/settings_dialog_layout.cpp

}  // namespace screens
