#pragma once
// The whole program on a given clock and front end: the shared state, the two planes, the
// form runtime with the main window and the settings dialog, and the serial ports (the
// real ones, or the simulated box). Run() is the program's start-up and event loop.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "core/startup.h"
#include "core/state.h"
#include "display/graphics.h"
#include "forms/main_window.h"
#include "forms/runtime.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/front_end.h"
#include "platform/port_provider.h"
#include "platform/text_console.h"
#include "sim/sim_port.h"

namespace app {

class Program : public core::StartUpHost, public forms::WindowServices {
 public:
  // Pre: `options` were checked by CheckSimulation (or name no simulated box).
  // `data_directories` are the folders of the data files, in the order they are looked in.
  Program(const Options& options, platform::Clock& clock, platform::FrontEnd& front_end,
          core::DataFolders data_directories);
  ~Program() override;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Starts the program and runs it until it ends. Returns the exit code: 0, or non-zero
  // after a script error.
  int Run();

  // Handles screenshot and state requests of a script, and host keys.
  std::function<void(const platform::InputEvent&)> on_host_event;

  core::State& State() { return *state_; }
  forms::Runtime& Runtime() { return *runtime_; }
  platform::TextConsole& Console() { return console_; }
  platform::Clock& Clock() { return clock_; }
  // Writes the headless state file; returns an error message or the empty text.
  std::string WriteState(const std::string& path);
  // Writes the screen as a PNG; returns an error message or the empty text.
  std::string WriteScreenshot(const std::string& path);

  // core::StartUpHost
  platform::LinePrinter& Printer() override { return console_; }
  platform::Diagnostics& Diagnostics() override { return diagnostics_; }
  core::DataFolders DataDirectories() override { return data_directories_; }
  void SelectGraphicsScreen() override;
  void ConnectBox(core::State& state) override;
  void ShowMainWindow() override;
  void RunEventLoop() override;

  // forms::WindowServices
  forms::MsgBoxResult MsgBox(const std::string& text_sjis, forms::MsgBoxButtons buttons,
                             const std::string& title_sjis) override;
  bool ModalOpen() const override;
  bool ReadSensor(core::State& state) override;
  void QuitProgram() override;
  platform::Nanos Now() const override { return clock_.Now(); }

 private:
  platform::Clock& clock_;
  core::DataFolders data_directories_;
  std::unique_ptr<core::State> state_;
  std::unique_ptr<platform::GraphicsPlane> plane_;
  std::unique_ptr<platform::TextPlane> text_;
  platform::TextConsole console_;
  platform::StderrDiagnostics diagnostics_;
  display::Graphics graphics_;
  std::unique_ptr<forms::Runtime> runtime_;
  platform::StderrDiagnostics link_messages_;  // ports that cannot be used, the box lost and found
  platform::PortProvider ports_;
  std::vector<std::unique_ptr<sim::SimPort>> sim_ports_;
  forms::Form* pirun_ = nullptr;
  forms::Form* fsettei_ = nullptr;
  std::unique_ptr<forms::MainWindow> main_window_;
  int exit_code_ = 0;
};

// Checks the simulated box's scenario and faults of `options`; returns an error message or
// the empty text.
std::string CheckSimulation(const Options& options);

}  // namespace app
