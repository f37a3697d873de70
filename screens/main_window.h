// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The handlers of the main window "Pirun", which drive the program after start-up; the
// forms themselves are the tables of window_layouts.h, the settings dialog "Fsettei" is
// settings_dialog.h.
// Timer1 reads the sensor five times a second and moves the gauge; Timer2 records a sample
// every half second while measuring; Timer3 ends a threshold message. The buttons switch
// between stopped and measuring, erase the series, open the settings dialog and the
// explanation, and quit.
//
// The run state is the caption of Start: "スタート" means stopped, anything else measuring.
// Every pause (the explanation, the settings, a "no" to quitting, a stop) keeps every
// recorded sample: SampleCount always counts the recorded samples.

#include <optional>
#include <string>
#include <vector>

#include "core/rules.h"
#include "core/state.h"
#include "display/graphics.h"
#include "forms/form.h"
#include "forms/msg_box.h"
#include "platform/clock.h"
#include "screens/settings_dialog.h"

namespace screens {

// What the two windows need from the program around them.
class WindowServices {
 public:
  virtual ~WindowServices() = default;
  // A modal message box; returns the pressed button.
  virtual forms::MsgBoxResult MsgBox(const std::string& text_sjis, forms::MsgBoxButtons buttons,
                                     const std::string& title_sjis) = 0;
  // Is a message box or the input box open right now?
  virtual bool ModalOpen() const = 0;
  // Sends the read command for channel 1 and takes the reply into PortReply. Returns the
  // reading, or nothing when no byte came; PortReply then keeps its value.
  virtual std::optional<uint8_t> ReadSensor(core::State& state) = 0;
  // Clears both planes and ends the program.
  virtual void QuitProgram() = 0;
  virtual platform::Nanos Now() const = 0;
  // Sample `index` was recorded as `hundredths` of a degree, the value TempSeries(index)
  // holds. The run's keeper saves it.
  virtual void SampleRecorded(int index, float hundredths) { (void)index, (void)hundredths; }
  // A confirmed reset erased the series: the run has ended.
  virtual void RunErased() {}
  // Start was pressed while stopped: whether the measurement may start (or go on). The
  // host says why not.
  virtual bool MayStartRun() { return true; }
};

class MainWindow : public core::MessagePanel, private SettingsDialogOwner {
 public:
  // How long the box may stay silent during a measurement before the measurement stops.
  static constexpr platform::Nanos kSilenceLimit = 1000 * platform::kNanosPerMilli;
  // The intervals of Timer1 (the live reading) and Timer2 (one sample), in ms.
  static constexpr int64_t kLiveReadingMs = 200;
  static constexpr int64_t kSampleMs = 500;

  // Pre: the forms were built from MainWindowLayout and SettingsDialogLayout. Their controls
  // are looked up here, once; a missing one aborts with its name. The main window owns the
  // settings dialog.
  MainWindow(core::State& state, display::Graphics& graphics, forms::Form& pirun,
             forms::Form& fsettei, WindowServices& services);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The host window's close button: asks as the quit button does and quits on yes.
  void CloseRequested();

  // A threshold message (CheckRules).
  void ShowMessage(const std::string& text_sjis, int back_colour, int64_t interval_ms) override;

  bool Measuring() const;

  // Shows a kept run, `hundredths` oldest first, as a run that was just stopped: the series
  // holds it, the chart shows the whole run, and a start continues it. Refused (false, and
  // nothing changes) while measuring, while a box or the settings dialog is open, and for
  // no samples or more than the series holds.
  bool ShowKeptRun(const std::vector<float>& hundredths);

 private:
  // Handlers of the main window.
  void Load();
  void Timer1Tick();
  void Timer2Tick();
  void Timer3Tick();
  void StartClick();
  void DataResetClick();
  void OwariClick();
  void SetteiClick();
  void SetumeiClick();
  // SettingsDialogOwner
  void AutoScale() override;
  void SettingsApplied() override;
  void SettingsClosed() override;

  // Recurring steps.
  bool SensorRead(float& t);
  void StopMeasuring();
  void ResumeMeasuring();
  void ResumeChartView();
  void ShowBoxSilent();
  void ShowSensorKind();
  // The chart (and what waited) once a question that the measurement went on behind is
  // answered.
  void AfterQuestion();

  core::State& state_;
  display::Graphics& g_;
  forms::Form& pirun_;
  WindowServices& services_;
  // The controls of Pirun the handlers use.
  forms::Control& live_value_;       // Text1
  forms::Control& sensor_kind_;      // Label2
  forms::Control& elapsed_;          // Label3
  forms::Control& message_;          // Text2
  forms::Control& live_timer_;       // Timer1
  forms::Control& sample_timer_;     // Timer2
  forms::Control& message_timer_;    // Timer3
  forms::Control& explain_button_;   // Setumei
  forms::Control& settings_button_;  // Settei
  forms::Control& reset_button_;     // DataReset
  forms::Control& start_button_;     // Start
  forms::Control& quit_button_;      // Owari
  SettingsDialog settings_;
  platform::Nanos silent_since_ = 0;     // start of the current run of failed readings
  platform::Nanos measuring_since_ = 0;  // when Timer2 last (re)started
  bool silent_ = false;
  bool ever_read_ = false;  // a reading has come from the box since the start
  // What the measurement behind a question left to show when the question is answered:
  // the box fell silent (the measurement has stopped), a threshold message.
  bool silent_stop_waits_ = false;
  struct WaitingMessage {
    std::string text_sjis;
    int back_colour;
    int64_t interval_ms;
  };
  std::optional<WaitingMessage> message_waits_;
};

}  // namespace screens
