// SPDX-License-Identifier: GPL-2.0-or-later
#include "screens/settings_dialog.h"

#include <algorithm>

#include "core/number_text.h"
#include "core/sensor_tables.h"
#include "display/gauge.h"

namespace screens {
namespace {

// The limits of the two scale boxes; each stays with its box, whichever value ends on top.
constexpr float kHighestBoxFloor = -40.0f, kHighestBoxCeiling = 100.0f;
constexpr float kLowestBoxFloor = -30.0f, kLowestBoxCeiling = 120.0f;

// The number a scale box holds; an empty box counts as the number text of `current`.
float BoxNumber(const forms::Control& box, float current) {
  const std::string& text = box.Text();
  return static_cast<float>(core::ReadNumber(text.empty() ? core::NumberText(current) : text));
}

}  // namespace

SettingsDialog::SettingsDialog(core::State& state, display::Graphics& graphics,
                               forms::Form& fsettei, SettingsDialogOwner& owner)
    : state_(state),
      g_(graphics),
      fsettei_(fsettei),
      owner_(owner),
      auto_scale_(fsettei.Control("Check1")),
      air_option_(fsettei.Control("Option3", 0)),
      liquid_option_(fsettei.Control("Option3", 1)),
      highest_box_(fsettei.Control("Text1")),
      lowest_box_(fsettei.Control("Text2")),
      finish_button_(fsettei.Control("Owaru")),
      cancel_button_(fsettei.Control("FCancel")) {
  finish_button_.on_click = [this] { OwaruClick(); };
  cancel_button_.on_click = [this] { FCancelClick(); };
  highest_box_.on_got_focus = [this] { ScaleBoxGotFocus(highest_box_); };
  lowest_box_.on_got_focus = [this] { ScaleBoxGotFocus(lowest_box_); };
  highest_box_.on_key_press = [this](int& key) { ScaleBoxKeyPress(key, lowest_box_); };
  lowest_box_.on_key_press = [this](int& key) { ScaleBoxKeyPress(key, finish_button_); };
  highest_box_.on_lost_focus = [this] { ScaleBoxLostFocus(highest_box_, true); };
  lowest_box_.on_lost_focus = [this] { ScaleBoxLostFocus(lowest_box_, false); };
  // Esc does what キャンセル does, as a dialog's cancel key.
  fsettei_.key_filter = [this](const machine::InputEvent& ev) {
    if (ev.key != machine::Key::kEscape || ev.ctrl || ev.alt || ev.shift) return false;
    fsettei_.ClickControl(cancel_button_);
    return true;
  };
}

// Both scale boxes are refilled from the state at each opening, so numbers typed before a cancel
// do not come back.
void SettingsDialog::Open() {
  fsettei_.Show();
  highest_box_.SetText(core::NumberText(state_.ScaleMax));
  lowest_box_.SetText(core::NumberText(state_.ScaleMin));
  FillChoices();
}

// Does not call SettingsClosed, so the main window stays hidden and a paused measurement stays
// paused; CloseRequested relies on this when quitting.
void SettingsDialog::Hide() {
  fsettei_.Hide();
}

bool SettingsDialog::Visible() const {
  return fsettei_.Visible();
}

void SettingsDialog::FillChoices() {
  auto_scale_.SetValue(state_.AutoScale == -1 ? forms::kValueChecked : 0);
  const bool air = state_.SensorKind == -1;
  air_option_.SetValue(air ? forms::kValueSelected : 0);
  liquid_option_.SetValue(air ? 0 : forms::kValueSelected);
}

void SettingsDialog::OwaruClick() {
  // The state marks automatic scaling with -1, hence the minus sign. An unchecked box gives -0.0f,
  // which still compares equal to 0 below.
  state_.AutoScale = -static_cast<float>(auto_scale_.Value());
  if (state_.AutoScale != 0) {
    owner_.AutoScale();
  } else {
    // With 40 in the highest box and 10 in the lowest, ScaleMin is first 40 and ScaleMax 10, and
    // OrderScale turns them into 10 to 40. Each box is clamped to its own limits before that, so
    // 150 in the highest box counts as 100.
    const float a =
        std::clamp(BoxNumber(highest_box_, state_.ScaleMin), kHighestBoxFloor, kHighestBoxCeiling);
    const float b =
        std::clamp(BoxNumber(lowest_box_, state_.ScaleMax), kLowestBoxFloor, kLowestBoxCeiling);
    // The highest box is read into ScaleMin on purpose; the exchange below puts it on top.
    state_.ScaleMin = a;
    state_.ScaleMax = b;
    core::OrderScale(state_);
  }
  if (air_option_.Value() == forms::kValueSelected) {
    state_.SensorKind = -1;
  } else {
    state_.SensorKind = 0;
  }
  // Needs the new SensorKind already in the state, because the main window takes its sensor
  // caption from it.
  owner_.SettingsApplied();
  core::SelectSensorTable(state_);
  display::DrawGauge(state_, g_);
  state_.ShownMax = state_.ScaleMax;
  state_.ShownMin = state_.ScaleMin;
  fsettei_.Hide();
  // Brings the main window back, redraws the chart with the scale set above and, if a measurement
  // was running, restarts the sample timer that SetteiClick stopped.
  owner_.SettingsClosed();
}

void SettingsDialog::FCancelClick() {
  // Puts the check box and the options back to what the state holds; the state itself was never
  // touched while the dialog was open.
  FillChoices();
  fsettei_.Hide();
  owner_.SettingsClosed();
}

void SettingsDialog::ScaleBoxGotFocus(forms::Control& box) {
  box.SetText("");
}

void SettingsDialog::ScaleBoxKeyPress(int& key_ascii, forms::Control& next) {
  if (key_ascii != forms::kAsciiEnter) return;
  auto_scale_.SetValue(0);
  next.SetFocus();
  // A zero key code swallows the Enter, so the box does not process it as input.
  key_ascii = 0;
}

// A box that was only passed through is empty, since gaining focus cleared it: it gets the state's
// number back and automatic scaling stays on. The same happens to a typed but unapplied number
// when its box is entered again and left empty.
void SettingsDialog::ScaleBoxLostFocus(forms::Control& box, bool is_max) {
  if (box.Text().empty()) {
    box.SetText(core::NumberText(is_max ? state_.ScaleMax : state_.ScaleMin));
  } else {
    auto_scale_.SetValue(0);
  }
}

}  // namespace screens
