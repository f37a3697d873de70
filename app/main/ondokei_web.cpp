// SPDX-License-Identifier: GPL-2.0-or-later
// ondokei in the browser. The page (host/web/page/) passes the host options it took from
// its address and toolbar: the simulated box (--sim[=SCENARIO], --sim-fault=F), or the
// boxes chosen through Web Serial on COM1..COM4, and for a script run --headless --script
// FILE, the script fetched into the page's memory. The program then runs on the page's
// clock and canvas, or headless on a virtual clock as `ondokei --headless` runs.

#include <emscripten.h>

#include <array>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/program.h"
#include "app/script_file.h"
#include "forms/runtime.h"
#include "host/headless/headless_front_end.h"
#include "host/headless/script.h"
#include "host/web/web_clock.h"
#include "host/web/web_front_end.h"
#include "host/web/web_serial_port.h"

namespace {

// Where the page puts the settings files it keeps (ONDO.TXT, KION.CSV, EKION.CSV): the
// program's current folder, so that it names them as the desktop names those of its own.
constexpr char kDataDirectory[] = "/ondokei";

// What the page may ask of the running program between two of its waits (it is handed
// back to the browser there, ASYNCIFY): window.ondokeiState() and whether typed text has a
// place to go; and what the page is told: each change of the run being recorded (a sample
// written, the run ended or loaded), with the run's file, so that the page stores the new
// samples at once. Offered to the page for the program's run; at its end the page keeps
// the last state.
class PageWindow {
 public:
  explicit PageWindow(app::Program& program);
  ~PageWindow();
  PageWindow(const PageWindow&) = delete;
  PageWindow& operator=(const PageWindow&) = delete;

  const char* StateJson() {
    json_ = program_.StateJson();
    return json_.c_str();
  }
  // An input box is open, or the form that takes the keys has a text box in focus.
  bool TextFocused() {
    forms::Runtime& runtime = program_.Runtime();
    if (const std::optional<forms::OpenBoxInfo> box = runtime.OpenBox()) return box->is_input_box;
    const auto& forms = runtime.Forms();
    for (auto form = forms.rbegin(); form != forms.rend(); ++form) {
      if (!(*form)->Visible()) continue;
      const forms::Control* focused = (*form)->Focused();
      return focused != nullptr && focused->Kind() == forms::ControlKind::kTextBox;
    }
    return false;
  }

 private:
  app::Program& program_;
  std::string json_;
};

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE const char* ondokei_state_json(void* window) {
  return static_cast<PageWindow*>(window)->StateJson();
}
EMSCRIPTEN_KEEPALIVE int ondokei_text_focused(void* window) {
  return static_cast<PageWindow*>(window)->TextFocused() ? 1 : 0;
}
}

namespace {

// clang-format off
EM_JS(void, ondokei_offer_program, (PageWindow* window), {
  ondokeiPage.offerProgram({
    state: () => UTF8ToString(_ondokei_state_json(window)),
    textFocused: () => _ondokei_text_focused(window) !== 0,
  });
});
EM_JS(void, ondokei_run_changed, (const char* file), {
  ondokeiPage.runChanged(UTF8ToString(file));
});
EM_JS(void, ondokei_withdraw_program, (const char* json), {
  ondokeiPage.withdrawProgram(UTF8ToString(json));
});
EM_JS(void, ondokei_keep_state, (const char* name, const char* json), {
  ondokeiPage.keepState(UTF8ToString(name), UTF8ToString(json));
});
EM_JS(void, ondokei_finished, (int exit_code), {
  ondokeiPage.finished(exit_code);
});
// clang-format on

PageWindow::PageWindow(app::Program& program) : program_(program) {
  ondokei_offer_program(this);
  // The page has no class share; it follows the run through the same hook.
  app::Program::ShareHooks hooks;
  hooks.run_changed = [&program] { ondokei_run_changed(program.Runs().File().string().c_str()); };
  program.SetShare(std::move(hooks));
}

PageWindow::~PageWindow() {
  ondokei_withdraw_program(program_.StateJson().c_str());
}

// The boxes on Web Serial, on every port the simulated box does not take.
class WebPorts {
 public:
  WebPorts(const app::Options& options, platform::Clock& clock, app::Program& program) {
    if (options.sim) return;
    for (int n = 1; n <= platform::kPortCount; ++n) {
      ports_[static_cast<size_t>(n - 1)] = std::make_unique<host::WebSerialPort>(n, clock);
      program.UsePort(n, *ports_[static_cast<size_t>(n - 1)]);
    }
  }

 private:
  std::array<std::unique_ptr<host::WebSerialPort>, platform::kPortCount> ports_;
};

// The run a tab records is that tab's alone (the page's run_owner.js): a start asks the
// page, which says why not where another tab of the page has a run; and the run this tab
// recorded before it reloaded goes on in its own file.
// clang-format off
EM_ASYNC_JS(int, ondokei_may_start_run, (), {
  return (await ondokeiPage.mayStartRun()) ? 1 : 0;
});
// clang-format on

void OwnTheRun(app::Program& program, host::WebFrontEnd& front_end) {
  program.SetStartGate([] { return ondokei_may_start_run() != 0; });
  front_end.SetRunResumer([&program](const std::string& path) { program.ResumeRun(path); });
}

// A script's (or the page's) screenshot and state: kept by the page under their names.
class PageKeeper : public machine::HostRequests {
 public:
  explicit PageKeeper(app::Program& program) : program_(program) {}
  platform::Status WriteState(const std::string& name) override {
    const std::string json = program_.StateJson();
    ondokei_keep_state(name.c_str(), json.c_str());
    return platform::Status::Ok();
  }
  platform::Status WriteScreenshot(const std::string& name) override {
    return program_.WriteScreenshot(name);
  }
  void Drop(const std::string& path) override { program_.Drop(path); }

 private:
  app::Program& program_;
};

int RunHeadless(const app::Options& options) {
  std::optional<std::vector<host::ScriptCommand>> commands = app::ReadScriptFile(options.script);
  if (!commands) return 2;
  platform::VirtualClock clock;
  host::HeadlessFrontEnd front_end(std::move(*commands), clock);
  front_end.SetFramesOnDemand(true);
  app::Program program(options, clock, front_end, core::DataFolders{"."});
  WebPorts ports(options, clock, program);
  PageWindow window(program);
  PageKeeper keeper(program);
  front_end.SetControls(program.Runtime());
  front_end.SetHostRequests(keeper);
  program.Run();
  return front_end.ExitCode();
}

int RunPage(const app::Options& options) {
  host::WebClock clock;
  host::WebFrontEnd front_end(clock);
  app::Program program(options, clock, front_end, core::DataFolders{"."});
  WebPorts ports(options, clock, program);
  PageWindow window(program);
  PageKeeper keeper(program);
  front_end.SetHostRequests(keeper);
  OwnTheRun(program, front_end);
  program.Run();
  return 0;
}

int Run(const std::vector<std::string>& args) {
  const app::ParsedOptions parsed = app::ParseOptions(args);
  if (!parsed.status.ok()) {
    std::cerr << "ondokei: " << parsed.status.error << "\n";
    return 2;
  }
  const platform::Status simulation = app::CheckSimulation(parsed.options);
  if (!simulation.ok()) {
    std::cerr << "ondokei: " << simulation.error << "\n";
    return 2;
  }
  std::error_code error;
  std::filesystem::create_directories(kDataDirectory, error);
  std::filesystem::current_path(kDataDirectory, error);
  return parsed.options.headless ? RunHeadless(parsed.options) : RunPage(parsed.options);
}

}  // namespace

int main(int argc, char** argv) {
  const int code = Run(std::vector<std::string>(argv + 1, argv + argc));
  ondokei_finished(code);
  return code;
}
