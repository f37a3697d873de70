/*
 * Lays out the controls of the main form and the settings dialog, then runs the measurement from
 * their events. The two Define functions must fill the forms before a MainWindow is built, because
 * its constructor looks the controls up by name to attach handlers. Timer1 refreshes the live
 * reading, Timer2 records samples and Timer3 ends a temporary message. The sample data and scale
 * in state_ are shared by the handlers, and the caption of the Start button doubles as the
 * measuring flag. Handlers that cover the chart with a box or dialog blank it first, and drawing
 * and recording are taken up again afterwards.
 */
#include "forms/main_window.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "core/sensor_tables.h"
#include "display/chart.h"
#include "display/gauge.h"
#include "forms/window_texts.h"

namespace forms {
namespace {

// Sets the fields common to the visible controls; the rest keep the defaults of ControlSpec. The
// order is top, left, height, width, all plain ints, so the compiler does not notice a swapped
// pair.
ControlSpec Spec(ControlKind kind, std::string name, int top, int left, int height, int width,
                 int tab) {
  ControlSpec spec;
  spec.kind = kind;
  spec.name = std::move(name);
  spec.top = top;
  spec.left = left;
  spec.height = height;
  spec.width = width;
  spec.tab_index = tab;
  return spec;
}

// A label made with enabled false is still drawn, but in kDisabledColour instead of its own text
// colour.
ControlSpec Label(std::string name, int top, int left, int height, int width, int tab, int back,
                  bool enabled, std::string caption) {
  ControlSpec spec = Spec(ControlKind::kLabel, std::move(name), top, left, height, width, tab);
  spec.back_color = back;
  spec.enabled = enabled;
  spec.caption = std::move(caption);
  return spec;
}

// Takes no background colour because DrawButton ignores that property.
ControlSpec Button(std::string name, int top, int left, int height, int width, int tab,
                   std::string caption) {
  ControlSpec spec =
      Spec(ControlKind::kCommandButton, std::move(name), top, left, height, width, tab);
  spec.caption = std::move(caption);
  return spec;
}

// Has no place or size, as DrawForm and the mouse handling skip timers. Intervals are set later by
// the code that switches each timer on.
ControlSpec Timer(std::string name) {
  ControlSpec spec;
  spec.kind = ControlKind::kTimer;
  spec.name = std::move(name);
  return spec;
}

// From 3 rows and 3 columns up, the sunk border takes one cell on each side: a box of height 3 and
// width 11 has an entry field of 9 cells on one line.
ControlSpec TextBox(std::string name, int top, int left, int height, int width, int tab, int back,
                    bool enabled, std::string text) {
  ControlSpec spec = Spec(ControlKind::kTextBox, std::move(name), top, left, height, width, tab);
  spec.back_color = back;
  spec.enabled = enabled;
  spec.text = std::move(text);
  return spec;
}

// The index tells apart controls that share a name, such as the two Option3 buttons with 0 and 1;
// the callers pass -1 for a control whose name stands alone.
ControlSpec Captioned(ControlKind kind, std::string name, int index, int top, int left, int height,
                      int width, int tab, std::string caption) {
  ControlSpec spec = Spec(kind, std::move(name), top, left, height, width, tab);
  spec.index = index;
  spec.caption = std::move(caption);
  return spec;
}

}  // namespace

void DefineMainWindow(Form& pirun) {
  const WindowTexts& t = Texts();
  ControlSpec label1 = Label("Label1", 1, 9, 1, 4, 5, 7, true, t.celsius);
  label1.index = 0;
  pirun.Add(label1);
  pirun.Add(Timer("Timer1"));
  pirun.Add(Timer("Timer2"));
  pirun.Add(Timer("Timer3"));
  pirun.Add(Label("Label5", 0, 11, 2, 4, 10, 14, false, ""));
  pirun.Add(Label("Label4", 2, 12, 2, 3, 7, 14, false, t.celsius));
  pirun.Add(TextBox("Text1", 1, 1, 3, 11, 8, 14, false, "Text1"));
  pirun.Add(Label("Label2", 0, 0, 1, 15, 9, 14, false, ""));
  pirun.Add(Label("Label6", 1, 0, 3, 1, 12, 14, false, ""));
  pirun.Add(Label("Label3", 4, 0, 1, 15, 6, 14, false, ""));
  pirun.Add(Button("Setumei", 8, 2, 3, 11, 1, t.setumei));
  pirun.Add(Button("Settei", 11, 2, 3, 11, 2, t.settei));
  pirun.Add(Button("DataReset", 14, 2, 3, 11, 3, t.data_reset));
  pirun.Add(Button("Start", 17, 2, 3, 11, 4, t.start));
  pirun.Add(Button("Owari", 20, 2, 3, 11, 0, t.owari));
  // The message box covers rows 5 to 10 and the Setumei button rows 8 to 10. They share space, so
  // ShowMessage hides the button and Timer3Tick brings it back.
  ControlSpec text2 = TextBox("Text2", 5, 0, 6, 15, 11, 11, false, "");
  text2.multi_line = true;
  text2.visible = false;
  text2.tab_stop = false;
  pirun.Add(text2);
}

// DrawForm paints controls in the order the form holds them, and a frame fills its whole
// rectangle. Each frame is therefore added before the controls that lie inside it. The same goes
// for Text1, which starts at column 25 while Label1 reaches to column 26.
void DefineSettingsDialog(Form& fsettei) {
  const WindowTexts& t = Texts();
  fsettei.Add(Button("FCancel", 16, 1, 3, 12, 6, t.cancel));
  ControlSpec frame2 =
      Captioned(ControlKind::kFrame, "Frame2", -1, 10, 0, 6, 39, 10, t.sensor_kind);
  frame2.enabled = false;
  fsettei.Add(frame2);
  ControlSpec liquid =
      Captioned(ControlKind::kOptionButton, "Option3", 1, 14, 2, 1, 35, 5, t.liquid_option);
  liquid.tab_stop = false;  // of the group, only element 0 is a tab stop
  fsettei.Add(liquid);
  ControlSpec air =
      Captioned(ControlKind::kOptionButton, "Option3", 0, 11, 2, 3, 34, 4, t.air_option);
  // The starting choice only; FillDialogChoices sets both option buttons from the state when the
  // dialog is opened.
  air.value = -1;
  fsettei.Add(air);
  ControlSpec frame1 =
      Captioned(ControlKind::kFrame, "Frame1", -1, 0, 0, 10, 39, 9, t.display_settings);
  frame1.enabled = false;
  fsettei.Add(frame1);
  fsettei.Add(Captioned(ControlKind::kCheckBox, "Check1", -1, 1, 2, 3, 22, 1, t.automatic));
  fsettei.Add(Label("Label1", 4, 2, 1, 25, 7, 7, false, t.highest));
  fsettei.Add(Label("Label2", 7, 2, 1, 23, 8, 7, false, t.lowest));
  fsettei.Add(Label("Label3", 4, 33, 1, 3, 11, 7, false, t.celsius));
  fsettei.Add(TextBox("Text1", 3, 25, 3, 8, 2, 7, true, "Text1"));
  fsettei.Add(Label("Label4", 7, 33, 1, 4, 12, 7, false, t.celsius));
  fsettei.Add(TextBox("Text2", 6, 25, 3, 8, 3, 7, true, "Text2"));
  fsettei.Add(Button("Owaru", 16, 19, 3, 20, 0, t.finish));
}

// The handlers stored in the forms capture this, so the window must stay at its address for as
// long as the forms can fire events.
MainWindow::MainWindow(core::State& state, display::Graphics& graphics, Form& pirun, Form& fsettei,
                       WindowServices& services)
    : state_(state), g_(graphics), pirun_(pirun), fsettei_(fsettei), services_(services) {
  pirun_.on_load = [this] { Load(); };
  pirun_.Control("Timer1").on_timer = [this] { Timer1Tick(); };
  pirun_.Control("Timer2").on_timer = [this] { Timer2Tick(); };
  pirun_.Control("Timer3").on_timer = [this] { Timer3Tick(); };
  pirun_.Control("Start").on_click = [this] { StartClick(); };
  pirun_.Control("DataReset").on_click = [this] { DataResetClick(); };
  pirun_.Control("Owari").on_click = [this] { OwariClick(); };
  pirun_.Control("Settei").on_click = [this] { SetteiClick(); };
  pirun_.Control("Setumei").on_click = [this] { SetumeiClick(); };

  fsettei_.Control("Owaru").on_click = [this] { OwaruClick(); };
  fsettei_.Control("FCancel").on_click = [this] { FCancelClick(); };
  // The lambdas below refer to the controls themselves, not to these local names, so they stay
  // valid after the constructor returns provided the form keeps its controls in place.
  Control& text1 = fsettei_.Control("Text1");
  Control& text2 = fsettei_.Control("Text2");
  Control& owaru = fsettei_.Control("Owaru");
  text1.on_got_focus = [this, &text1] { ScaleBoxGotFocus(text1); };
  text2.on_got_focus = [this, &text2] { ScaleBoxGotFocus(text2); };
  // The key code is passed by reference so that the handler can change it; TypeText and EditKey
  // drop a key whose code comes back as 0. The second argument is the next control in the sequence
  // Text1, Text2, Owaru.
  text1.on_key_press = [this, &text2](int& key) { ScaleBoxKeyPress(key, text2); };
  text2.on_key_press = [this, &owaru](int& key) { ScaleBoxKeyPress(key, owaru); };
  // The flag tells the upper limit from the lower one: SetteiClick fills Text1 with ScaleMax and
  // Text2 with ScaleMin.
  text1.on_lost_focus = [this, &text1] { ScaleBoxLostFocus(text1, true); };
  text2.on_lost_focus = [this, &text2] { ScaleBoxLostFocus(text2, false); };
}

// Any caption other than the start text counts as measuring, even while Timer2 is off. A pause
// therefore stops only the timer and leaves the caption alone, and this answer later decides
// whether to resume.
bool MainWindow::Measuring() const {
  return pirun_.Control("Start").Caption() != Texts().start;
}

// The sensor read: the byte of channel 1 turned into degrees by the active table. A read
// that gets no byte yields no temperature; the time of the first such read is kept, so a
// box that stays silent during a measurement can stop it.
bool MainWindow::SensorRead(float& t) {
  // The reply arrives in PortReply. On failure t is left untouched, so callers must not use it;
  // further failures keep the first time, until a good read ends the silence.
  if (!services_.ReadSensor(state_)) {
    if (!silent_) {
      silent_ = true;
      silent_since_ = services_.Now();
    }
    return false;
  }
  silent_ = false;
  ever_read_ = true;
  t = core::ConvertReading(state_, static_cast<uint8_t>(state_.PortReply));
  return true;
}

void MainWindow::Load() {
  Control& timer1 = pirun_.Control("Timer1");
  timer1.SetInterval(200);
  timer1.SetEnabled(true);
  pirun_.Control("Text2").SetVisible(false);
  pirun_.Control("DataReset").SetVisible(false);
  // Here -1 means on. The tick comes first because its reading can set ever_read_, without which
  // AutoScale has nothing to work from when no samples are recorded. The gauge is drawn
  // afterwards, with the resulting scale.
  if (state_.AutoScale == -1) {
    Timer1Tick();
    AutoScale();
  }
  pirun_.Hide();
  display::DrawGauge(state_, g_);
  display::DrawChartFrame(state_, g_);
  pirun_.Show();
  ShowSensorKind();
  pirun_.Control("Start").SetFocus();
}

// The automatic scale from the recorded samples, or from the live reading when nothing is
// recorded. Before the box has sent a single reading there is nothing to scale to: PortReply
// still holds its start value, not a temperature, so the scale stays as it is.
void MainWindow::AutoScale() {
  if (state_.SampleCount > 0 || ever_read_) display::AutoScaleFromData(state_);
}

void MainWindow::ShowSensorKind() {
  pirun_.Control("Label2").SetCaption(state_.SensorKind == -1 ? Texts().air_sensor
                                                              : Texts().liquid_sensor);
}

// Runs during a measurement too, and shares the silence record with Timer2Tick through SensorRead.
void MainWindow::Timer1Tick() {
  float t = 0;
  if (!SensorRead(t)) {
    // No answer: a mark instead of a number, and the gauge holds still.
    pirun_.Control("Text1").SetText(Texts().no_reading);
    return;
  }
  pirun_.Control("Text1").SetText("  " + core::NumberText(t));
  display::SetLevel(state_, g_, t);
}

void MainWindow::Timer2Tick() {
  float t = 0;
  if (!SensorRead(t)) {
    // Only silence within the measurement counts: a measurement that starts or resumes
    // while the box is away gets its full second.
    if (services_.Now() - std::max(silent_since_, measuring_since_) >= kSilenceLimit) {
      // Stopping first keeps Timer2 from ticking again while the message box is open.
      StopMeasuring();
      ShowBoxSilent();
    }
    return;
  }
  // Two ticks make a second, so the count is halved and rounded down: with 7 samples before this
  // one, 3.5 becomes 3.
  pirun_.Control("Label3").SetCaption(
      "    " + core::NumberText(std::floor(state_.SampleCount / 2)) + Texts().seconds);
  if (!display::RecordSample(state_, g_, t)) return;
  // Passes the zero-based position of the newest sample, one less than the count.
  services_.SampleRecorded(state_, display::RecordedSamples(state_) - 1);
  if (state_.RuleCount > 0 && state_.SampleCount > 2) core::CheckRules(state_, *this);
  if (display::SeriesFull(state_)) StopMeasuring();
}

// Switches itself off, so each message is ended once.
void MainWindow::Timer3Tick() {
  pirun_.Control("Text2").SetVisible(false);
  pirun_.Control("Timer3").SetEnabled(false);
  pirun_.Control("Setumei").SetVisible(true);
}

// There is one message box and one timer, so a new message replaces the one on show instead of
// waiting for it.
void MainWindow::ShowMessage(const std::string& text_sjis, int back_colour, int64_t interval_ms) {
  Control& text2 = pirun_.Control("Text2");
  pirun_.Control("Setumei").SetVisible(false);
  text2.SetVisible(true);
  text2.SetBackColor(ColourIndex(back_colour));
  text2.SetText(text_sjis);
  Control& timer3 = pirun_.Control("Timer3");
  timer3.SetInterval(interval_ms);
  timer3.SetEnabled(true);
}

void MainWindow::ResumeMeasuring() {
  Control& timer2 = pirun_.Control("Timer2");
  // The elapsed time shown in Label3 is the sample count divided by two, which relies on this
  // interval of half a second.
  timer2.SetInterval(500);
  timer2.SetEnabled(true);
  // Set on every start and resume, so that silence during a pause is not held against the
  // measurement.
  measuring_since_ = services_.Now();
}

// The measurement ends as the Stop button ends it: stopped caption, Timer2 off, the reset
// button offered, and the whole run in the chart.
void MainWindow::StopMeasuring() {
  // This is what turns Measuring false. Timer1 is not touched, so the live reading goes on.
  pirun_.Control("Start").SetCaption(Texts().start);
  pirun_.Control("Timer2").SetEnabled(false);
  pirun_.Control("DataReset").SetVisible(true);
  display::DrawWholeRun(state_, g_);
}

// Shows a stored run given in hundredths of a degree. It returns false before changing anything
// when a measurement, box or dialog is in the way, or when the run is empty or longer than
// TempSeries.
bool MainWindow::ShowKeptRun(const std::vector<float>& hundredths) {
  if (Measuring() || services_.ModalOpen() || fsettei_.Visible() || !pirun_.Visible() ||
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
  // Integer division rounds down to a page start: 300 samples give 299 / 300 * 300 = 0, and 301
  // give 300.
  state_.ChartOrigin = static_cast<float>((count - 1) / kPageSamples * kPageSamples);
  // The elapsed time as the last sample's tick showed it.
  pirun_.Control("Label3").SetCaption(
      "    " + core::NumberText(std::floor(static_cast<float>(count - 1) / 2)) + Texts().seconds);
  // The automatic scale takes in the samples as it took in each reading while they were
  // recorded.
  const auto [lo, hi] = std::minmax_element(hundredths.begin(), hundredths.end());
  // The scale is only widened, never narrowed, and the gauge is redrawn only if a limit was
  // passed. The division by 100 turns the stored values into degrees.
  if (state_.AutoScale == -1 && (*lo / 100 < state_.ScaleMin || *hi / 100 > state_.ScaleMax)) {
    if (*lo / 100 < state_.ScaleMin) state_.ScaleMin = display::WidenedScaleMin(*lo / 100);
    if (*hi / 100 > state_.ScaleMax) state_.ScaleMax = display::WidenedScaleMax(*hi / 100);
    display::DrawGauge(state_, g_);
  }
  // Nothing is running here; the call serves to set the caption, offer the reset button and draw
  // the run.
  StopMeasuring();
  return true;
}

void MainWindow::ShowBoxSilent() {
  display::ClearChart(state_, g_);
  services_.MsgBox(Texts().box_silent, 0, Texts().pirun_caption);
  display::DrawWholeRun(state_, g_);
}

// The chart view of the current state after a pause; a measurement always resumes.
void MainWindow::ResumeChartView() {
  // RedrawChart is the view used while recording, DrawWholeRun the one for a stopped run.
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
    if (display::SeriesFull(state_)) {
      display::ClearChart(state_, g_);
      services_.MsgBox(Texts().series_full, 0, Texts().pirun_caption);
      display::DrawWholeRun(state_, g_);
      return;
    }
    pirun_.Control("Start").SetCaption(Texts().stop);
    pirun_.Control("DataReset").SetVisible(false);
    // Start does not reset the count, so recording continues an existing run. The chart only has
    // to leave the whole-run view if there are samples.
    if (state_.SampleCount != 0) display::RedrawChart(state_, g_);
    ResumeMeasuring();
  } else {
    StopMeasuring();
  }
}

void MainWindow::DataResetClick() {
  display::ClearChart(state_, g_);
  if (services_.MsgBox(Texts().erase_question, 4, "") == 6) {
    // The count and origin go back to zero, while the values in TempSeries stay where they are.
    state_.SampleCount = 0;
    state_.ChartOrigin = 0;
    display::DrawGauge(state_, g_);
    display::DrawChartFrame(state_, g_);
    pirun_.Control("Start").SetCaption(Texts().start);
    // The elapsed time belonged to the erased run.
    pirun_.Control("Label3").SetCaption("");
    services_.RunErased();
  } else if (Measuring()) {
    display::RedrawChart(state_, g_);
  } else {
    display::DrawWholeRun(state_, g_);
  }
}

void MainWindow::OwariClick() {
  // No sample is recorded while the question is open. The caption is unchanged, so Measuring still
  // tells below whether to resume.
  pirun_.Control("Timer2").SetEnabled(false);
  display::ClearChart(state_, g_);
  if (services_.MsgBox(Texts().quit_question, 4, Texts().pirun_caption) == 6) {
    pirun_.Hide();
    services_.QuitProgram();
    return;
  }
  if (Measuring()) {
    ResumeMeasuring();
    display::RedrawChart(state_, g_);
  } else {
    display::DrawWholeRun(state_, g_);
  }
}

void MainWindow::CloseRequested() {
  // Over the settings dialog or another box the chart is already blank and the measurement
  // paused; a "no" leaves everything as it was.
  if (services_.ModalOpen() || fsettei_.Visible() || !pirun_.Visible()) {
    if (services_.MsgBox(Texts().quit_question, 4, Texts().pirun_caption) == 6) {
      pirun_.Hide();
      fsettei_.Hide();
      services_.QuitProgram();
    }
    return;
  }
  OwariClick();
}

void MainWindow::FillDialogChoices() {
  // The check box uses 1 for ticked where the state uses -1, so the value is translated; the
  // option buttons use -1 for selected.
  fsettei_.Control("Check1").SetValue(state_.AutoScale == -1 ? 1 : 0);
  const bool air = state_.SensorKind == -1;
  fsettei_.Control("Option3", 0).SetValue(air ? -1 : 0);
  fsettei_.Control("Option3", 1).SetValue(air ? 0 : -1);
}

void MainWindow::SetteiClick() {
  // The caption keeps its stop text during the pause, which lets ResumeChartView know later that a
  // measurement was under way.
  pirun_.Control("Timer2").SetEnabled(false);
  pirun_.Hide();
  display::ClearChart(state_, g_);
  fsettei_.Show();
  fsettei_.Control("Text1").SetText(core::NumberText(state_.ScaleMax));
  fsettei_.Control("Text2").SetText(core::NumberText(state_.ScaleMin));
  FillDialogChoices();
}

void MainWindow::SetumeiClick() {
  pirun_.Control("Timer2").SetEnabled(false);
  display::ClearChart(state_, g_);
  services_.MsgBox(Texts().explanation, 0, Texts().explanation_title);
  ResumeChartView();
}

}  // namespace forms
