#include "app/program.h"

#include "core/box_link.h"
#include "forms/window_layouts.h"
#include "host/png.h"
#include "host/port_discovery.h"
#include "host/state_dump.h"
#include "sim/faults.h"
#include "sim/scenario.h"

namespace app {
namespace {

sim::Faults ParseFaults(const Options& options) {
  sim::Faults faults;
  for (const std::string& f : options.faults) sim::AddFault(f, faults);
  return faults;
}

}  // namespace

std::string CheckSimulation(const Options& options) {
  if (!options.sim) {
    return options.faults.empty() ? "" : "--sim-fault needs --sim";
  }
  sim::Faults faults;
  for (const std::string& f : options.faults) {
    std::string error = sim::AddFault(f, faults);
    if (!error.empty()) return error;
  }
  return sim::LoadScenario(options.scenario).error;
}

Program::Program(const Options& options, platform::Clock& clock, platform::FrontEnd& front_end,
                 core::DataFolders data_directories)
    : clock_(clock),
      data_directories_(std::move(data_directories)),
      state_(std::make_unique<core::State>()),
      plane_(std::make_unique<platform::GraphicsPlane>()),
      text_(std::make_unique<platform::TextPlane>()),
      graphics_(*plane_),
      runtime_(std::make_unique<forms::Runtime>(clock, front_end, *plane_, *text_, console_)),
      ports_(clock) {
  ports_.SetDiagnostics(link_messages_);
  // The scenario (perhaps a file) is read once and shared by every simulated port.
  sim::Scenario scenario;
  if (options.sim) scenario = sim::LoadScenario(options.scenario).scenario;
  const sim::Faults faults = ParseFaults(options);
  const host::PortMap port_map = host::ChoosePorts(options.com, options.sim, options.dev_root);
  for (int n = 1; n <= platform::kPortCount; ++n) {
    const host::PortChoice& choice = port_map[static_cast<size_t>(n - 1)];
    if (choice.source == host::PortChoice::Source::kSimulated) {
      sim_ports_.push_back(std::make_unique<sim::SimPort>(clock, scenario, faults));
      ports_.SetPort(n, *sim_ports_.back());
    } else {
      ports_.SetDevice(n, choice.device);
    }
  }
  host::SayPortMap(port_map, diagnostics_);
  pirun_ = &runtime_->AddForm(forms::MainWindowLayout());
  fsettei_ = &runtime_->AddForm(forms::SettingsDialogLayout());
  main_window_ = std::make_unique<forms::MainWindow>(*state_, graphics_, *pirun_, *fsettei_, *this);
  runtime_->on_close_request = [this] { main_window_->CloseRequested(); };
  runtime_->on_host_event = [this](const platform::InputEvent& ev) {
    if (ev.kind == platform::InputEvent::Kind::kTerminate) {
      QuitProgram();
    } else if (on_host_event) {
      on_host_event(ev);
    }
  };
}

Program::~Program() = default;

int Program::Run() {
  core::StartUp(*state_, *this);
  return exit_code_ != 0 ? exit_code_ : runtime_->ExitCode();
}

void Program::SelectGraphicsScreen() {
  graphics_.ClearPlane();
  console_.Clear();
}

void Program::ConnectBox(core::State& state) {
  core::ConnectBox(
      state, ports_,
      [this](const std::string& prompt, const std::string& title) -> std::optional<std::string> {
        std::string answer = runtime_->InputBox(prompt, title);
        if (!runtime_->Running()) return std::nullopt;
        return answer;
      });
}

void Program::ShowMainWindow() {
  if (runtime_->Running()) pirun_->Show();
}

void Program::RunEventLoop() {
  if (runtime_->Running()) exit_code_ = runtime_->Run();
}

forms::MsgBoxResult Program::MsgBox(const std::string& text_sjis, forms::MsgBoxButtons buttons,
                                    const std::string& title_sjis) {
  return runtime_->MsgBox(text_sjis, buttons, title_sjis);
}

bool Program::ModalOpen() const {
  return runtime_->OpenBox().has_value();
}

bool Program::ReadSensor(core::State& state) {
  return core::ReadChannel(state, ports_, 1);
}

void Program::QuitProgram() {
  graphics_.ClearPlane();
  console_.Clear();
  runtime_->Quit();
}

std::string Program::WriteState(const std::string& path) {
  return host::WriteStateFile(path, *state_, *runtime_, console_, clock_);
}

std::string Program::WriteScreenshot(const std::string& path) {
  return host::WritePng(path, runtime_->CurrentFrame()).error;
}

}  // namespace app
