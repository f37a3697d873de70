// SPDX-License-Identifier: GPL-2.0-or-later
// ondokei in the browser. The page (host/web/page/) passes the host options it took from
// its address and toolbar: the simulated box (--sim[=SCENARIO], --sim-fault=F), or the
// boxes chosen through Web Serial on COM1..COM4, and for a script run --headless --script
// FILE, the script fetched into the page's memory. The program then runs on the page's
// clock and canvas, or headless on a virtual clock as `ondokei --headless` runs.

#include <emscripten.h>

#include <array>
#include <filesystem>
#include <functional>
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
#include "records/run_events.h"
#include "records/run_store.h"

namespace {

// Where the page puts the settings files it keeps (ONDO.TXT, KION.CSV, EKION.CSV): the
// program's current folder, so that it names them as the desktop names those of its own.
constexpr char kDataDirectory[] = "/ondokei";

// What the page may ask of the running program between two of its waits (it is handed
// back to the browser there, ASYNCIFY): window.ondokeiState() and whether typed text has a
// place to go. Offered to the page for the program's run; at its end the page keeps the
// last state.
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
EM_JS(void, ondokei_keep_run_piece, (const char* name, double at, const char* text), {
  ondokeiPage.keepRunPiece(UTF8ToString(name), at, UTF8ToString(text));
});
// The run's file now (empty when the run was reset, or opened to go on in a new file): the
// tab holds the run it records, and lets it go then.
EM_JS(void, ondokei_follow_run, (const char* file), {
  ondokeiPage.followRun(UTF8ToString(file));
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
}

PageWindow::~PageWindow() {
  ondokei_withdraw_program(program_.StateJson().c_str());
}

// The runs in the browser: the page stores what the run store appends to the run's file,
// a piece at its place in the file, as each sample's event comes, so that a reload or a
// crash of the tab loses at most the sample being stored. The pieces come from the events
// (the run's text kept from them); the store is asked only which file holds the run.
class PageRuns final : public records::RunObserver {
 public:
  explicit PageRuns(const records::RunStore& store) : store_(store) {}

  void OnRunEvent(const records::RunEvent& event) override {
    using Kind = records::RunEvent::Kind;
    switch (event.kind) {
      case Kind::kStarted:
        text_ = records::RunText({});
        return;
      case Kind::kContinued:
        // Gone on in its own file, the file holds this text already: the next sample is
        // appended to it; in a new file, the whole text goes into it at the first sample.
        text_ = records::RunText(event.rows);
        file_ = store_.FilesMade();
        kept_ = text_.size();
        ondokei_follow_run(store_.File().string().c_str());
        return;
      case Kind::kReset:
        text_.clear();
        ondokei_follow_run("");
        return;
      case Kind::kEnded:
        return;
      case Kind::kSample:
        break;
    }
    text_ += event.line;
    const std::string name = store_.File().filename().string();
    if (name.empty()) return;  // not kept, or not yet saved
    if (store_.FilesMade() != file_) {
      // The run's first file, or a new one that holds the whole run.
      file_ = store_.FilesMade();
      ondokei_keep_run_piece(name.c_str(), 0, text_.c_str());
    } else {
      ondokei_keep_run_piece(name.c_str(), static_cast<double>(kept_), event.line.c_str());
    }
    kept_ = text_.size();
    ondokei_follow_run(store_.File().string().c_str());
  }

 private:
  const records::RunStore& store_;
  std::string text_;   // the run's file as the events make it
  uint64_t file_ = 0;  // the store's file the pieces went to, by its FilesMade()
  size_t kept_ = 0;    // how much of it
};

// The boxes on Web Serial, on every port the simulated box does not take.
class WebPorts {
 public:
  WebPorts(const app::Options& options, platform::Clock& clock) {
    if (options.sim) return;
    for (int n = 1; n <= platform::kPortCount; ++n) {
      ports_[static_cast<size_t>(n - 1)] = std::make_unique<host::WebSerialPort>(n, clock);
    }
  }
  // COMn's port, or none where the simulated box takes them all.
  platform::SerialPort* Port(int n) { return ports_[static_cast<size_t>(n - 1)].get(); }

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

// A script's (or the page's) screenshot and state: kept by the page under their names.
class PageKeeper final : public machine::HostRequests {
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
  std::optional<double> StateNumber(const std::string& key) override {
    return program_.StateNumber(key);
  }
  void Resume(const std::string& path) override { program_.ResumeRun(path); }

 private:
  app::Program& program_;
};

// The program with the page's runs and keeper; `make_front_end` makes the front end, given
// what it needs and the keeper.
int RunProgram(
    const app::Options& options, platform::Clock& clock,
    const std::function<machine::FrontEnd&(app::FrontEndNeeds, PageKeeper&)>& make_front_end,
    std::function<bool()> may_start_run = {}) {
  std::unique_ptr<PageKeeper> keeper;
  std::unique_ptr<PageRuns> runs;
  app::ProgramParts parts;
  parts.front_end = [&](app::FrontEndNeeds needs) -> machine::FrontEnd& {
    keeper = std::make_unique<PageKeeper>(needs.program);
    return make_front_end(needs, *keeper);
  };
  parts.run_observer = [&runs](const records::RunStore& store) -> records::RunObserver& {
    runs = std::make_unique<PageRuns>(store);
    return *runs;
  };
  parts.may_start_run = std::move(may_start_run);
  WebPorts ports(options, clock);
  parts.port = [&ports](int n) { return ports.Port(n); };
  parts.resume_interrupted_run = false;  // the page's tab keeps its own (run_owner.js)
  app::Program program(options, clock, parts, core::DataFolders{"."});
  PageWindow window(program);
  program.Run();
  return 0;
}

int RunHeadless(const app::Options& options) {
  std::optional<std::vector<host::ScriptCommand>> commands = app::ReadScriptFile(options.script);
  if (!commands) return 2;
  platform::VirtualClock clock;
  std::unique_ptr<host::HeadlessFrontEnd> front_end;
  RunProgram(options, clock,
             [&](app::FrontEndNeeds needs, PageKeeper& keeper) -> machine::FrontEnd& {
               front_end = std::make_unique<host::HeadlessFrontEnd>(
                   std::move(*commands), clock, needs.controls, keeper,
                   host::HeadlessFrontEnd::Frames::kOnDemand);
               return *front_end;
             });
  return front_end->ExitCode();
}

int RunPage(const app::Options& options) {
  host::WebClock clock;
  std::unique_ptr<host::WebFrontEnd> front_end;
  return RunProgram(
      options, clock,
      [&](app::FrontEndNeeds, PageKeeper& keeper) -> machine::FrontEnd& {
        front_end = std::make_unique<host::WebFrontEnd>(clock, keeper);
        return *front_end;
      },
      [] { return ondokei_may_start_run() != 0; });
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
