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
#include <string>
#include <vector>

#include "app/host_voice.h"
#include "app/options.h"
#include "core/box_link.h"
#include "core/startup.h"
#include "core/state.h"
#include "display/graphics.h"
#include "forms/runtime.h"
#include "machine/front_end.h"
#include "machine/text_console.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/port_provider.h"
#include "platform/status.h"
#include "records/run_store.h"
#include "records/state_dump.h"
#include "screens/main_window.h"
#include "sim/sim_port.h"

namespace app {

class Program : public core::StartUpHost,
                public screens::WindowServices,
                public machine::HostRequests {
 public:
  // Pre: `options` were checked by CheckSimulation (or name no simulated box).
  // `data_directories` are the folders of the data files, in the order they are looked in.
  Program(const Options& options, platform::Clock& clock, machine::FrontEnd& front_end,
          core::DataFolders data_directories);
  ~Program() override;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Starts the program and runs it until it ends.
  void Run();

  // The class share, where the program has one (the page has none, and follows the run
  // through `run_changed` alone): F9 switches it, each recorded sample and each new or
  // loaded run reach it, the state file shows it.
  struct ShareHooks {
    std::function<void()> toggle;
    std::function<void()> run_changed;
    std::function<std::string()> address;
    std::function<int()> viewers;
  };
  void SetShare(ShareHooks hooks) { share_ = std::move(hooks); }
  // The runs kept on disk, the current one's rows included.
  const records::RunStore& Runs() const { return *runs_; }

  // Puts `port` (not owned, must outlive this) on COMn in place of the device the options
  // chose: the web page's ports.
  void UsePort(int n, platform::SerialPort& port) { ports_.SetPort(n, port); }

  core::State& State() { return *state_; }
  forms::Runtime& Runtime() { return *runtime_; }
  // The headless state file's JSON.
  std::string StateJson();
  // What the state file shows of the host: the runs kept on disk, the messages shown.
  records::HostStatus Status() const;
  // The local time at clock time 0: a headless run's times are this (by default the real
  // time at the start) plus the virtual clock's. A test's runs get known times and names
  // this way; after it, a window's runs take their times so too.
  void SetClockStartTime(std::time_t time) {
    clock_start_ = std::chrono::system_clock::from_time_t(time);
    clock_time_ = true;
  }
  // Shows the kept run of the file at `path` as a run just stopped, when it is one, the
  // main window is stopped and the current run has no samples that are in no file; otherwise
  // says why not on standard error and changes nothing.
  // Returns whether it was shown.
  bool OpenRun(const std::string& path) { return ShowRun(path, false); }
  // As OpenRun, for the run that was being recorded when the program last ended (the page
  // reloaded, the tab crashed): where its file in the runs folder holds it as written, a
  // start appends to that file instead of a new one.
  bool ResumeRun(const std::string& path) { return ShowRun(path, true); }
  // Who decides whether a start may record (the page: no other tab records); without one,
  // every start may.
  void SetStartGate(std::function<bool()> gate) { start_gate_ = std::move(gate); }

  // core::StartUpHost
  machine::LinePrinter& Printer() override { return console_; }
  platform::Diagnostics& Diagnostics() override { return voice_; }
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

  // screens::WindowServices
  forms::MsgBoxResult MsgBox(const std::string& text_sjis, forms::MsgBoxButtons buttons,
                             const std::string& title_sjis) override;
  bool ModalOpen() const override;
  bool ReadSensor(core::State& state) override;
  void QuitProgram() override;
  platform::Nanos Now() const override { return clock_.Now(); }
  void SampleRecorded(const core::State& state, int index) override;
  void RunErased() override;
  bool MayStartRun() override { return !start_gate_ || start_gate_(); }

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
  machine::FrontEnd& front_end_;
  core::DataFolders data_directories_;
  HostVoice voice_;  // every message: standard error, and the teacher's on the band
  std::unique_ptr<core::State> state_;
  std::unique_ptr<machine::GraphicsPlane> plane_;
  std::unique_ptr<machine::TextPlane> text_;
  machine::TextConsole console_;
  display::Graphics graphics_;
  std::unique_ptr<forms::Runtime> runtime_;
  platform::PortProvider ports_;
  core::BoxLink link_;
  std::vector<std::unique_ptr<sim::SimPort>> sim_ports_;
  forms::Form* pirun_ = nullptr;
  forms::Form* fsettei_ = nullptr;
  std::unique_ptr<screens::MainWindow> main_window_;
  std::unique_ptr<records::RunStore> runs_;
  std::string open_at_start_;  // --open
  // A kept run may replace samples that are in no file: a headless run without a runs
  // folder, which never keeps any.
  bool unsaved_may_go_ = false;
  std::chrono::system_clock::time_point clock_start_ = std::chrono::system_clock::now();
  bool clock_time_ = false;  // local times come from clock_start_ and the clock
  ShareHooks share_;
  std::function<bool()> start_gate_;
};

// Checks the simulated box's scenario and faults of `options`.
platform::Status CheckSimulation(const Options& options);

}  // namespace app
