// SPDX-License-Identifier: GPL-2.0-or-later
// ondokei: the classroom thermometer. Parses the host options, then runs the program in a
// window on the real clock, or headless from a script on a virtual clock (or on the real
// one, with --real-clock).

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

#include "app/data_folders.h"
#include "app/options.h"
#include "app/program.h"
#include "app/script_file.h"
#include "app/show_runs.h"
#include "host/headless/headless_front_end.h"
#include "host/headless/script.h"
#include "host/sdl/notice.h"
#include "host/sdl/sdl_front_end.h"
#include "host/share/class_share.h"

namespace {

// The class share beside the program, for F9 and --share; `shared` keeps it.
std::function<app::SharePart(app::ShareNeeds)> MakeShare(
    const app::Options& options, std::unique_ptr<share::ClassShare>& shared) {
  // `options` and `shared` are captured by reference, so both must outlive the returned function.
  // Calling it again would replace the share made before.
  return [&options, &shared](app::ShareNeeds needs) {
    shared = std::make_unique<share::ClassShare>(
        needs.diagnostics, needs.front_end, std::move(needs.current_frame), options.share_address,
        static_cast<uint16_t>(options.share_port));
    // One object fills both places of the part, which refers to it while `shared` keeps the
    // ownership.
    return app::SharePart{*shared, *shared};
  };
}

int RunHeadless(const app::Options& options) {
  std::optional<std::vector<host::ScriptCommand>> commands = app::ReadScriptFile(options.script);
  if (!commands) return 2;
  platform::VirtualClock virtual_clock;
  platform::SteadyClock real_clock{platform::SteadyClock::StartingNow{}};
  // The casts give both branches the same type, as the two clocks are different classes. Both
  // clocks live until the function returns, so the reference stays good for the whole run.
  platform::Clock& clock = options.real_clock ? static_cast<platform::Clock&>(real_clock)
                                              : static_cast<platform::Clock&>(virtual_clock);
  std::unique_ptr<host::HeadlessFrontEnd> front_end;
  // Locals are destroyed in reverse order: first the program, then the share, then the front end
  // that the share was given.
  std::unique_ptr<share::ClassShare> shared;
  app::ProgramParts parts;
  parts.front_end = [&](app::FrontEndNeeds needs) -> machine::FrontEnd& {
    // The commands are moved out of the optional, so this factory can serve one call.
    front_end = std::make_unique<host::HeadlessFrontEnd>(std::move(*commands), clock,
                                                         needs.controls, needs.requests,
                                                         host::HeadlessFrontEnd::Frames::kOnDemand);
    return *front_end;
  };
  parts.share = MakeShare(options, shared);
  app::Program program(options, clock, parts, app::DataDirectoriesOfEnvironment());
  // Start relies on the Program constructor having called the share factory; until then `shared`
  // is null.
  if (options.share) shared->Start();
  program.Run();
  return front_end->ExitCode();
}

int RunWindow(const app::Options& options) {
  platform::SteadyClock clock;
  host::SdlOptions sdl_options;
  sdl_options.scale = options.scale;
  sdl_options.full_screen = options.fullscreen;
  // The window is made before the program, so a failure here ends with 1 before a run or a share
  // has begun.
  platform::Result<std::unique_ptr<host::SdlFrontEnd>> created =
      host::SdlFrontEnd::Create(clock, sdl_options);
  if (!created.ok()) {
    std::cerr << "ondokei: cannot open the window: " << created.error() << "\n";
    return 1;
  }
  std::unique_ptr<host::SdlFrontEnd> front_end = std::move(*created);
  if (front_end->IsInvisible()) {
    std::cerr << "ondokei: there is no display here (SDL fell back to its '"
              << front_end->VideoDriver()
              << "' driver), so the window would be invisible.\n"
                 "Start ondokei from a desktop session, or run it without a window:\n"
                 "  ondokei --headless --sim --script FILE\n";
    return 1;
  }
  std::unique_ptr<share::ClassShare> shared;
  // The front end exists already, so no factory for it is needed here as in the headless run.
  app::ProgramParts parts = app::ProgramParts::Showing(*front_end);
  parts.share = MakeShare(options, shared);
  app::Program program(options, clock, parts, app::DataDirectoriesOfEnvironment());
  if (options.share) shared->Start();
  program.Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const app::ParsedOptions parsed = app::ParseOptions(args);
  if (!parsed.status.ok()) {
    std::cerr << "ondokei: " << parsed.status.error << "\n";
    return 2;
  }
  const app::Options& options = parsed.options;
  // Help is answered before the simulation is checked, so a bad scenario name beside --help does
  // not hide the list.
  if (options.help) {
    std::cout << app::UsageText();
    return 0;
  }
  const platform::Status simulation = app::CheckSimulation(options);
  if (!simulation.ok()) {
    std::cerr << "ondokei: " << simulation.error << "\n";
    return 2;
  }
  // Tested before `headless`, so --show-runs wins when both are given.
  if (options.show_runs) {
    return app::ShowRunsFolder(options, [](const std::string& japanese, const std::string& path) {
      // The text's blank lines part its paragraphs.
      std::vector<std::string> paragraphs;
      for (size_t from = 0; from <= japanese.size();) {
        // find gives npos after the last blank line, and min turns that into the text's end. For
        // "A\n\nB", of size 4, the first pass takes "A" and sets `from` to 3; the second takes "B"
        // and sets it to 6, which ends the loop. An empty text gives one empty paragraph.
        const size_t end = std::min(japanese.find("\n\n", from), japanese.size());
        paragraphs.push_back(japanese.substr(from, end - from));
        from = end + 2;
      }
      const platform::Status shown = host::ShowNotice("おんどけい", paragraphs, path);
      // A notice that cannot be shown is reported here and goes no further, as the callback
      // returns nothing.
      if (!shown.ok()) std::cerr << "ondokei: cannot show the notice: " << shown.error << "\n";
    });
  }
  return options.headless ? RunHeadless(options) : RunWindow(options);
}
