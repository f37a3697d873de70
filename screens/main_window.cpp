// SPDX-License-Identifier: GPL-2.0-or-later
#include "screens/main_window.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "core/sensor_tables.h"
#include "core/series.h"
#include "display/chart.h"
#include "display/gauge.h"
#include "screens/window_texts.h"

namespace screens {

MainWindow::MainWindow(core::State& state, display::Graphics& graphics, forms::Form& pirun,
                       forms::Form& fsettei, WindowServices& services)
    : state_(state),
      g_(graphics),
      pirun_(pirun),
      services_(services),
      live_value_(pirun.Control("Text1")),
      sensor_kind_(pirun.Control("Label2")),
      elapsed_(pirun.Control("Label3")),
      message_(pirun.Control("Text2")),
      live_timer_(pirun.Control("Timer1")),
      sample_timer_(pirun.Control("Timer2")),
      message_timer_(pirun.Control("Timer3")),
      explain_button_(pirun.Control("Setumei")),
      settings_button_(pirun.Control("Settei")),
      reset_button_(pirun.Control("DataReset")),
      start_button_(pirun.Control("Start")),
      quit_button_(pirun.Control("Owari")),
      settings_(state, graphics, fsettei, *this) {
  pirun_.on_load = [this] { Load(); };
  live_timer_.on_timer = [this] { Timer1Tick(); };
  sample_timer_.on_timer = [this] { Timer2Tick(); };
  message_timer_.on_timer = [this] { Timer3Tick(); };
  start_button_.on_click = [this] { StartClick(); };
  reset_button_.on_click = [this] { DataResetClick(); };
  quit_button_.on_click = [this] { OwariClick(); };
  settings_button_.on_click = [this] { SetteiClick(); };
  explain_button_.on_click = [this] { SetumeiClick(); };
  // A measurement goes on behind the explanation and the quit question: a teacher who only
  // asked keeps the lesson's run whole.
  sample_timer_.SetTicksBehindBoxes(true);
}

bool MainWindow::Measuring() const {
  return start_button_.Caption() != Texts().start;
}

// The sensor read: the byte of channel 1 turned into degrees by the active table. A read
// that gets no byte yields no temperature; the time of the first such read is kept, so a
// box that stays silent during a measurement can stop it.
bool MainWindow::SensorRead(float& t) {
  const std::optional<uint8_t> reading = services_.ReadSensor(state_);
  if (!reading) {
    if (!silent_) {
      silent_ = true;
      silent_since_ = services_.Now();
    }
    return false;
  }
  silent_ = false;
  ever_read_ = true;
  t = core::ConvertReading(state_, *reading);
  return true;
}

void MainWindow::Load() {
  live_timer_.SetInterval(kLiveReadingMs);
  live_timer_.SetEnabled(true);
  message_.SetVisible(false);
  reset_button_.SetVisible(false);
  if (state_.AutoScale == -1) {
    Timer1Tick();
    AutoScale();
  }
  pirun_.Hide();
  display::DrawGauge(state_, g_);
  display::DrawChartFrame(state_, g_);
  pirun_.Show();
  ShowSensorKind();
  start_button_.SetFocus();
}

// The automatic scale from the recorded samples, or from the live reading when nothing is
// recorded. Before the box has sent a single reading there is nothing to scale to: PortReply
// still holds its start value, not a temperature, so the scale stays as it is.
void MainWindow::AutoScale() {
  if (state_.SampleCount > 0 || ever_read_) display::AutoScaleFromData(state_);
}

void MainWindow::ShowSensorKind() {
  sensor_kind_.SetCaption(state_.SensorKind == -1 ? Texts().air_sensor : Texts().liquid_sensor);
}

void MainWindow::Timer1Tick() {
  float t = 0;
  if (!SensorRead(t)) {
    // No answer: a mark instead of a number, and the gauge holds still.
    live_value_.SetText(Texts().no_reading);
    return;
  }
  live_value_.SetText("  " + core::NumberText(t));
  display::SetLevel(state_, g_, t);
}

// Behind a question (a box is open) the chart stays blank: the sample is kept and drawn
// when the question is answered, and a stop waits for it too.
void MainWindow::Timer2Tick() {
  const bool behind_question = services_.ModalOpen();
  float t = 0;
  if (!SensorRead(t)) {
    // Only silence within the measurement counts: a measurement that starts or resumes
    // while the box is away gets its full second.
    if (services_.Now() - std::max(silent_since_, measuring_since_) >= kSilenceLimit) {
      StopMeasuring();
      if (behind_question) {
        silent_stop_waits_ = true;
      } else {
        ShowBoxSilent();
      }
    }
    return;
  }
  elapsed_.SetCaption("    " + core::NumberText(std::floor(state_.SampleCount / 2)) +
                      Texts().seconds);
  const bool recorded =
      behind_question ? display::StoreSample(state_, t) : display::RecordSample(state_, g_, t);
  if (!recorded) return;
  services_.SampleRecorded(core::RecordedSamples(state_) - 1, t * 100);
  if (state_.RuleCount > 0 && state_.SampleCount > 2) core::CheckRules(state_, *this);
  if (core::SeriesFull(state_)) StopMeasuring();
}

void MainWindow::Timer3Tick() {
  message_.SetVisible(false);
  message_timer_.SetEnabled(false);
  explain_button_.SetVisible(true);
}

void MainWindow::ShowMessage(const std::string& text_sjis, int back_colour, int64_t interval_ms) {
  if (services_.ModalOpen()) {
    message_waits_ = WaitingMessage{text_sjis, back_colour, interval_ms};
    return;
  }
  explain_button_.SetVisible(false);
  message_.SetVisible(true);
  message_.SetBackColor(machine::PaletteIndex(back_colour));
  message_.SetText(text_sjis);
  message_timer_.SetInterval(interval_ms);
  message_timer_.SetEnabled(true);
}

void MainWindow::ResumeMeasuring() {
  sample_timer_.SetInterval(kSampleMs);
  sample_timer_.SetEnabled(true);
  measuring_since_ = services_.Now();
}

// The measurement ends as the Stop button ends it: stopped caption, Timer2 off, the reset
// button offered, and the whole run in the chart.
void MainWindow::StopMeasuring() {
  start_button_.SetCaption(Texts().start);
  sample_timer_.SetEnabled(false);
  reset_button_.SetVisible(true);
  if (!services_.ModalOpen()) display::DrawWholeRun(state_, g_);
}

bool MainWindow::ShowKeptRun(const std::vector<float>& hundredths) {
  if (Measuring() || services_.ModalOpen() || settings_.Visible() || !pirun_.Visible() ||
      hundredths.empty() || hundredths.size() > state_.TempSeries.size()) {
    return false;
  }
  std::copy(hundredths.begin(), hundredths.end(), state_.TempSeries.begin());
  std::fill(state_.TempSeries.begin() + static_cast<std::ptrdiff_t>(hundredths.size()),
            state_.TempSeries.end(), 0.0f);
  const int count = static_cast<int>(hundredths.size());
  state_.SampleCount = static_cast<float>(count);
  // The page that the recording had reached by the last sample.
  constexpr int kPageSamples = 300;
  const int origin = (count - 1) / kPageSamples * kPageSamples;
  state_.ChartOrigin = static_cast<float>(origin);
  // The elapsed time as the last sample's tick showed it.
  elapsed_.SetCaption("    " + core::NumberText(std::floor(static_cast<float>(count - 1) / 2)) +
                      Texts().seconds);
  // The automatic scale takes in the samples as it took in each reading while they were
  // recorded. Without a reading from a box there is no scale of a live reading to start
  // from: the run's last sample stands in for it, the temperature it ended at.
  const auto [lo, hi] = std::minmax_element(hundredths.begin(), hundredths.end());
  if (state_.AutoScale == -1 && !ever_read_) {
    display::AutoScaleFromReading(state_, hundredths.back() / 100);
    display::DrawGauge(state_, g_);
  }
  if (state_.AutoScale == -1 && (*lo / 100 < state_.ScaleMin || *hi / 100 > state_.ScaleMax)) {
    if (*lo / 100 < state_.ScaleMin) state_.ScaleMin = display::WidenedScaleMin(*lo / 100);
    if (*hi / 100 > state_.ScaleMax) state_.ScaleMax = display::WidenedScaleMax(*hi / 100);
    display::DrawGauge(state_, g_);
  }
  StopMeasuring();
  return true;
}

void MainWindow::ShowBoxSilent() {
  display::ClearChart(state_, g_);
  services_.MsgBox(Texts().box_silent, forms::MsgBoxButtons::kOk, Texts().pirun_caption);
  display::DrawWholeRun(state_, g_);
}

// The chart view of the current state after a pause; a measurement always resumes.
void MainWindow::ResumeChartView() {
  const bool measuring = Measuring();
  if (state_.SampleCount == 0) {
    display::DrawChartFrame(state_, g_);
  } else if (measuring) {
    display::RedrawChart(state_, g_);
  } else {
    display::DrawWholeRun(state_, g_);
  }
  if (measuring) ResumeMeasuring();
}

void MainWindow::StartClick() {
  if (!Measuring()) {
    if (!services_.MayStartRun()) return;
    if (core::SeriesFull(state_)) {
      display::ClearChart(state_, g_);
      services_.MsgBox(Texts().series_full, forms::MsgBoxButtons::kOk, Texts().pirun_caption);
      display::DrawWholeRun(state_, g_);
      return;
    }
    start_button_.SetCaption(Texts().stop);
    reset_button_.SetVisible(false);
    if (state_.SampleCount != 0) display::RedrawChart(state_, g_);
    ResumeMeasuring();
  } else {
    StopMeasuring();
  }
}

void MainWindow::DataResetClick() {
  display::ClearChart(state_, g_);
  if (services_.MsgBox(Texts().erase_question, forms::MsgBoxButtons::kYesNo, "") ==
      forms::MsgBoxResult::kYes) {
    state_.SampleCount = 0;
    state_.ChartOrigin = 0;
    display::DrawGauge(state_, g_);
    display::DrawChartFrame(state_, g_);
    start_button_.SetCaption(Texts().start);
    // The elapsed time belonged to the erased run.
    elapsed_.SetCaption("");
    services_.RunErased();
  } else if (Measuring()) {
    display::RedrawChart(state_, g_);
  } else {
    display::DrawWholeRun(state_, g_);
  }
}

void MainWindow::OwariClick() {
  if (!Measuring()) sample_timer_.SetEnabled(false);
  display::ClearChart(state_, g_);
  if (services_.MsgBox(Texts().quit_question, forms::MsgBoxButtons::kYesNo,
                       Texts().pirun_caption) == forms::MsgBoxResult::kYes) {
    pirun_.Hide();
    services_.QuitProgram();
    return;
  }
  AfterQuestion();
}

void MainWindow::AfterQuestion() {
  if (silent_stop_waits_) {
    silent_stop_waits_ = false;
    ShowBoxSilent();
  } else if (state_.SampleCount == 0) {
    display::DrawChartFrame(state_, g_);
  } else if (Measuring()) {
    display::RedrawChart(state_, g_);
  } else {
    display::DrawWholeRun(state_, g_);
  }
  if (message_waits_) {
    const WaitingMessage waiting = std::move(*message_waits_);
    message_waits_.reset();
    ShowMessage(waiting.text_sjis, waiting.back_colour, waiting.interval_ms);
  }
}

void MainWindow::CloseRequested() {
  // Over the settings dialog or another box the chart is already blank and the measurement
  // paused; a "no" leaves everything as it was.
  if (services_.ModalOpen() || settings_.Visible() || !pirun_.Visible()) {
    if (services_.MsgBox(Texts().quit_question, forms::MsgBoxButtons::kYesNo,
                         Texts().pirun_caption) == forms::MsgBoxResult::kYes) {
      pirun_.Hide();
      settings_.Hide();
      services_.QuitProgram();
    }
    return;
  }
  OwariClick();
}

void MainWindow::SetteiClick() {
  sample_timer_.SetEnabled(false);
  pirun_.Hide();
  display::ClearChart(state_, g_);
  settings_.Open();
}

void MainWindow::SettingsApplied() {
  ShowSensorKind();
}

void MainWindow::SettingsClosed() {
  pirun_.Show();
  ResumeChartView();
}

void MainWindow::SetumeiClick() {
  if (!Measuring()) sample_timer_.SetEnabled(false);
  display::ClearChart(state_, g_);
  services_.MsgBox(Texts().explanation, forms::MsgBoxButtons::kOk, Texts().explanation_title);
  AfterQuestion();
}

}  // namespace screens
