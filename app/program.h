// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The whole program on a given clock and front end: the shared state, the two planes, the
// form runtime with the main window and the settings dialog, and the serial ports (the
// real ones, or the simulated box). Run() is the program's start-up and event loop.

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/host_voice.h"
#include "app/options.h"
#include "app/shown_screen.h"
#include "core/box_link.h"
#include "core/startup.h"
#include "core/state.h"
#include "display/graphics.h"
#include "forms/control_finder.h"
#include "forms/runtime.h"
#include "machine/front_end.h"
#include "machine/screen_share.h"
#include "machine/text_console.h"
#include "messages/diagnostics.h"
#include "platform/clock.h"
#include "platform/port_provider.h"
#include "platform/status.h"
#include "records/run_events.h"
#include "records/run_marker.h"
#include "records/run_store.h"
#include "records/state_dump.h"
#include "screens/main_window.h"
#include "sim/sim_port.h"

namespace app {

class Program;

// What a front end may be handed when it is made: the controls a script clicks, and what a
// script or the page asks of the program; and the program itself, for a keeper of a
// script's states that asks it for their JSON. All are the program's, there as long as it
// is; none may be used before the program is made.
struct FrontEndNeeds {
  forms::ControlFinder& controls;
  machine::HostRequests& requests;
  Program& program;
};
// What the class share is handed when it is made: where it speaks, the front end that shows
// its overlay, and the picture it starts with.
struct ShareNeeds {
  messages::Diagnostics& diagnostics;
  machine::FrontEnd& front_end;
  std::function<const machine::RgbFrame&()> current_frame;
};
// The class share as the program uses it: it switches it and shows it the frames, and the
// run's events.
struct SharePart {
  machine::ScreenShare& screen;
  records::RunObserver& runs;
};

// How the program's parts that it does not build itself are made, each once, when the
// program is made; what they make is kept by the caller and outlives the program.
struct ProgramParts {
  // The front end. Required.
  std::function<machine::FrontEnd&(FrontEndNeeds)> front_end;
  // The class share; none where empty (the page has none).
  std::function<SharePart(ShareNeeds)> share;
  // One more observer of the run's events, after the run store and the share (the page,
  // which keeps the run store's files in the browser); none where empty.
  std::function<records::RunObserver&(const records::RunStore&)> run_observer;
  // Whether a run may be started (the page: no other tab of it owns one); always where empty.
  std::function<bool()> may_start_run;
  // Whether the run that was being kept when the program last ended without its quit (a
  // crash, a power cut) is shown again at the start, to go on in its file (the page keeps
  // its own account of its tab's run).
  bool resume_interrupted_run = true;
  // The port to put on COMn (1..4) in place of the device the options chose (the page's
  // Web Serial ports; not owned, outlives the program); none where empty or null.
  std::function<platform::SerialPort*(int n)> port;
  // The local time at clock time 0: the run's times are this plus the clock's (a test's
  // runs get known times and names this way). Unset: a headless run's start is the real
  // time at the start, and a window's times are the real time.
  std::optional<std::time_t> clock_start;

  // The parts of a front end that needs nothing of the program (the window), and no share.
  static ProgramParts Showing(machine::FrontEnd& front_end) {
    ProgramParts parts;
    parts.front_end = [&front_end](FrontEndNeeds) -> machine::FrontEnd& { return front_end; };
    return parts;
  }
};

// The composition root: the program builds its parts and hands each what it needs as it is
// made (the voice, the run store, the run's events and their observers, the front end and
// the share through `parts`); nothing is attached later.
class Program : public core::StartUpHost,
                public screens::WindowServices,
                public machine::HostRequests,
                public forms::ControlFinder {
 public:
  // Pre: `options` were checked by CheckSimulation (or name no simulated box).
  // `data_directories` are the folders of the data files, in the order they are looked in.
  Program(const Options& options, platform::Clock& clock, const ProgramParts& parts,
          core::DataFolders data_directories);
  ~Program() override;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Starts the program and runs it until it ends.
  void Run();

  core::State& State() { return *state_; }
  forms::Runtime& Runtime() { return *runtime_; }
  // The headless state file's JSON.
  std::string StateJson();
  // What the state file shows of the host: the runs kept on disk, the messages shown.
  records::HostStatus Status() const;
  // Shows the kept run of the file at `path` as a run just stopped, when it is one, the
  // main window is stopped and the current run has no samples that are in no file; otherwise
  // says why not on standard error and changes nothing.
  // Returns whether it was shown.
  bool OpenRun(const std::string& path) { return ShowRun(path, false); }
  // As OpenRun, for the run that was being recorded when the program last ended (the page
  // reloaded, the tab crashed): where its file in the runs folder holds it as written, a
  // start appends to that file instead of a new one.
  bool ResumeRun(const std::string& path) { return ShowRun(path, true); }

  // core::StartUpHost
  machine::LinePrinter& Printer() override { return console_; }
  messages::Diagnostics& Diagnostics() override { return voice_; }
  core::DataFolders DataDirectories() override { return data_directories_; }
  void SelectGraphicsScreen() override;
  void ConnectBox(core::State& state) override;
  void ShowMainWindow() override;
  void RunEventLoop() override;

  // machine::HostRequests: the state file, the screen as a PNG, and a dropped file, which
  // OpenRun opens.
  platform::Status WriteState(const std::string& path) override;
  platform::Status WriteScreenshot(const std::string& path) override;
  void Drop(const std::string& path) override { OpenRun(path); }
  void Resume(const std::string& path) override { ResumeRun(path); }
  std::optional<double> StateNumber(const std::string& key) override {
    return records::StateNumber(StateJson(), key);
  }

  // forms::ControlFinder: the form runtime's.
  forms::FoundControl FindControl(std::string_view form, std::string_view name,
                                  int index) override {
    return runtime_->FindControl(form, name, index);
  }
  void Click(forms::Control& control) override { runtime_->Click(control); }

  // screens::WindowServices
  forms::MsgBoxResult MsgBox(const std::string& text_sjis, forms::MsgBoxButtons buttons,
                             const std::string& title_sjis) override;
  bool ModalOpen() const override;
  std::optional<uint8_t> ReadSensor(core::State& state) override;
  void QuitProgram() override;
  platform::Nanos Now() const override { return clock_.Now(); }
  void SampleRecorded(int index, float hundredths) override;
  void RunErased() override;
  bool MayStartRun() override { return !may_start_run_ || may_start_run_(); }

 private:
  // F9 shares the screen with the class or stops, F11 switches full screen, F12 saves a
  // screenshot into the first data directory (the current folder), whatever the modifiers;
  // a held key does it once. True for those three keys.
  bool HostKey(const machine::InputEvent& ev);
  void SaveScreenshot();
  std::filesystem::path ScreenshotFolder() const {
    return data_directories_.empty() ? std::filesystem::path(".") : data_directories_.front();
  }
  // The local time now: the real time, or the start time plus the clock's time.
  std::time_t LocalNow() const;
  // OpenRun and ResumeRun: `same_file` goes on in the run's own file where it can.
  bool ShowRun(const std::string& path, bool same_file);
  // Takes a failing save's message off the band once a reset has ended that run.
  void SaveFaultGone();

  platform::Clock& clock_;
  core::DataFolders data_directories_;
  machine::FrontEnd& front_end_;
  HostVoice voice_;  // every message: standard error, and the teacher's on the band
  std::unique_ptr<core::State> state_;
  std::unique_ptr<machine::GraphicsPlane> plane_;
  std::unique_ptr<machine::TextPlane> text_;
  machine::TextConsole console_;
  display::Graphics graphics_;
  std::optional<SharePart> share_;
  ShownScreen screen_;  // the front end with the share looking on
  std::unique_ptr<forms::Runtime> runtime_;
  platform::PortProvider ports_;
  core::BoxLink link_;
  std::vector<std::unique_ptr<sim::SimPort>> sim_ports_;
  forms::Form* pirun_ = nullptr;
  forms::Form* fsettei_ = nullptr;
  std::unique_ptr<screens::MainWindow> main_window_;
  records::RunStore runs_;
  records::RunMarker marker_;      // notes the run kept, for a start after a crash
  records::RunRecorder recorder_;  // tells runs_, the marker, the share and the page
  // The run that was being kept when the program last ended without its quit.
  std::optional<std::filesystem::path> interrupted_;
  std::string open_at_start_;  // --open
  // A kept run may replace samples that are in no file: a headless run without a runs
  // folder, which never keeps any.
  bool unsaved_may_go_ = false;
  std::chrono::system_clock::time_point clock_start_;
  bool clock_time_ = false;  // local times come from clock_start_ and the clock
  // The run's readings come from a device that did not identify itself, and that was said.
  bool identity_told_ = false;
  // Whether a run may be started here (the page: no other tab of it records one).
  std::function<bool()> may_start_run_;
};

// Checks the simulated box's scenario and faults of `options`.
platform::Status CheckSimulation(const Options& options);

}  // namespace app
