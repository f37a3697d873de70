#include "app/program.h"

#include "host/state_dump.h"
#include "core/box_link.h"
#include "host/png.h"
#include "sim/faults.h"
#include "sim/scenario.h"
#include "forms/window_texts.h"

namespace app {
namespace {

// The two forms: grey (7) with black text (0).
forms::FormSpec Form(std::string name, std::string caption, int top, int left, int height,
                       int width, bool control_box) {
  forms::FormSpec spec;
  spec.name = std::move(name);
  spec.caption = std::move(caption);
  spec.top = top;
  spec.left = left;
  spec.height = height;
  spec.width = width;
  spec.back_color = 7;
  spec.fore_color = 0;
  spec.control_box = control_box;
  return spec;
}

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
  for (int n = 1; n <= platform::kPortCount; ++n) {
    if (!options.com[n - 1].empty()) {
      ports_.SetDevice(n, options.com[n - 1]);
    } else if (options.sim) {
      sim_ports_.push_back(std::make_unique<sim::SimPort>(clock, scenario, faults));
      ports_.SetPort(n, *sim_ports_.back());
    }
  }
  pirun_ = &runtime_->AddForm(Form("Pirun", forms::Texts().pirun_caption, 0, 63, 25, 17, true));
  fsettei_ =
      &runtime_->AddForm(Form("Fsettei", forms::Texts().fsettei_caption, 2, 18, 21, 42, false));
  forms::DefineMainWindow(*pirun_);
  forms::DefineSettingsDialog(*fsettei_);
  main_window_ =
      std::make_unique<forms::MainWindow>(*state_, graphics_, *pirun_, *fsettei_, *this);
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

int Program::MsgBox(const std::string& text_sjis, int buttons, const std::string& title_sjis) {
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
