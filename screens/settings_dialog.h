// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The settings dialog "Fsettei": the scale (automatic, or a manual highest and lowest
// value) and the kind of sensor. The main window opens it after pausing its measurement;
// Owaru takes the choices, FCancel puts the choices back as the state has them, and both
// hand the screen back to the main window through SettingsDialogOwner.

#include "core/state.h"
#include "display/graphics.h"
#include "forms/form.h"

namespace screens {

// What the dialog needs of the main window.
class SettingsDialogOwner {
 public:
  virtual ~SettingsDialogOwner() = default;
  // The automatic scale, as the main window works it out from what it has measured.
  virtual void AutoScale() = 0;
  // The dialog took its choices: the sensor kind may have changed.
  virtual void SettingsApplied() = 0;
  // The dialog has closed (after SettingsApplied on Owaru): the main window shows again.
  virtual void SettingsClosed() = 0;
};

class SettingsDialog {
 public:
  // Pre: `fsettei` was built from SettingsDialogLayout. Its controls are looked up here,
  // once; a missing one aborts with its name.
  SettingsDialog(core::State& state, display::Graphics& graphics, forms::Form& fsettei,
                 SettingsDialogOwner& owner);
  SettingsDialog(const SettingsDialog&) = delete;
  SettingsDialog& operator=(const SettingsDialog&) = delete;

  // Shows the dialog with the scale and the choices the state has now.
  void Open();
  void Hide();
  bool Visible() const;

 private:
  // Handlers of the dialog.
  void OwaruClick();
  void FCancelClick();
  void ScaleBoxGotFocus(forms::Control& box);
  void ScaleBoxKeyPress(int& key_ascii, forms::Control& next);
  void ScaleBoxLostFocus(forms::Control& box, bool is_max);

  void FillChoices();

  core::State& state_;
  display::Graphics& g_;
  forms::Form& fsettei_;
  SettingsDialogOwner& owner_;
  forms::Control& auto_scale_;     // Check1
  forms::Control& air_option_;     // Option3(0)
  forms::Control& liquid_option_;  // Option3(1)
  forms::Control& highest_box_;    // Text1
  forms::Control& lowest_box_;     // Text2
  forms::Control& finish_button_;  // Owaru
  forms::Control& cancel_button_;  // FCancel
};

}  // namespace screens
