// The handlers of the settings dialog "Fsettei": the scale (automatic, or a manual highest
// and lowest value) and the kind of sensor. They belong to MainWindow because the dialog
// pauses and resumes the main window's measurement.

#include <algorithm>
#include <utility>

#include "core/number_text.h"
#include "core/sensor_tables.h"
#include "display/gauge.h"
#include "screens/main_window.h"
#include "screens/window_texts.h"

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

void MainWindow::OwaruClick() {
  state_.AutoScale = -static_cast<float>(auto_scale_.Value());
  if (state_.AutoScale != 0) {
    AutoScale();
  } else {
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
  ShowSensorKind();
  core::SelectSensorTable(state_);
  display::DrawGauge(state_, g_);
  state_.ShownMax = state_.ScaleMax;
  state_.ShownMin = state_.ScaleMin;
  fsettei_.Hide();
  pirun_.Show();
  ResumeChartView();
}

void MainWindow::FCancelClick() {
  FillDialogChoices();
  fsettei_.Hide();
  pirun_.Show();
  ResumeChartView();
}

void MainWindow::ScaleBoxGotFocus(forms::Control& box) {
  box.SetText("");
}

void MainWindow::ScaleBoxKeyPress(int& key_ascii, forms::Control& next) {
  if (key_ascii != forms::kAsciiEnter) return;
  auto_scale_.SetValue(0);
  next.SetFocus();
  key_ascii = 0;
}

void MainWindow::ScaleBoxLostFocus(forms::Control& box, bool is_max) {
  if (box.Text().empty()) {
    box.SetText(core::NumberText(is_max ? state_.ScaleMax : state_.ScaleMin));
  } else {
    auto_scale_.SetValue(0);
  }
}

}  // namespace screens
