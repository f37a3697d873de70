// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/program_run.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/options.h"
#include "app/program.h"
#include "host/headless/headless_front_end.h"
#include "host/headless/script.h"

namespace support {
namespace {

// The writer puts one key a line: `  "KEY": VALUE,`.
std::map<std::string, std::string> SplitLines(const std::string& json) {
  // Works line by line without parsing JSON, and keeps each value as raw text, so a string keeps
  // its quotes. For `  "KEY": 5,` the opening quote is at 2 and the separator at 6: the key is the
  // 3 characters from 3, the value starts at 9, and dropping its comma leaves `5`.
  std::map<std::string, std::string> values;
  size_t pos = 0;
  while (pos < json.size()) {
    size_t end = json.find('\n', pos);
    // A last line without a newline runs to the end of the text; `pos` then passes the size and
    // ends the loop.
    if (end == std::string::npos) end = json.size();
    std::string line = json.substr(pos, end - pos);
    pos = end + 1;
    const size_t key_start = line.find('"');
    const size_t sep = line.find("\": ");
    // Lines without a key, such as the braces around the object, are skipped.
    if (key_start == std::string::npos || sep == std::string::npos) continue;
    std::string value = line.substr(sep + 3);
    if (!value.empty() && value.back() == ',') value.pop_back();
    values[line.substr(key_start + 1, sep - key_start - 1)] = value;
  }
  return values;
}

}  // namespace

// The value of `key` in the state, read by nlohmann; null, with a test failure naming the
// key, when the state is not JSON or has no such key.
nlohmann::ordered_json Snapshot::Value(const std::string& key) const {
  // With exceptions off, bad JSON gives a discarded value instead of a throw. That value is cached
  // too, so each later question fails the same way without parsing again.
  if (!parsed) parsed = nlohmann::ordered_json::parse(json, nullptr, false);
  if (parsed->is_discarded()) {
    ADD_FAILURE() << "the state is not JSON";
    return nullptr;
  }
  // Checked first because `[]` on this non-const object would insert a missing key as null. A
  // state that is JSON but not an object also ends here.
  if (!parsed->contains(key)) {
    ADD_FAILURE() << "no key " << key << " in the state";
    return nullptr;
  }
  return (*parsed)[key];
}

std::string Snapshot::Str(const std::string& key) const {
  // A missing key comes back as null, so it fails twice: once in Value and once here for the type.
  const nlohmann::ordered_json v = Value(key);
  if (!v.is_string()) {
    ADD_FAILURE() << key << " is not a string: " << v.dump();
    return "";
  }
  return v.get<std::string>();
}

std::vector<std::string> Snapshot::Strings(const std::string& key) const {
  const nlohmann::ordered_json v = Value(key);
  std::vector<std::string> out;
  for (const auto& item : v) {
    if (item.is_string()) out.push_back(item.get<std::string>());
  }
  // The array check is needed beside the count: iterating a lone string yields the string itself,
  // so one item would match a size of 1.
  if (!v.is_array() || out.size() != v.size()) {
    ADD_FAILURE() << key << " is not an array of strings: " << v.dump();
  }
  return out;
}

double Snapshot::Num(const std::string& key) const {
  const nlohmann::ordered_json v = Value(key);
  if (!v.is_number()) {
    ADD_FAILURE() << key << " is not a number: " << v.dump();
    return 0;
  }
  return v.get<double>();
}

bool Snapshot::Bool(const std::string& key) const {
  const nlohmann::ordered_json v = Value(key);
  EXPECT_TRUE(v.is_boolean()) << key << " is not a boolean: " << v.dump();
  // The expectation above does not stop the test, so the type is tested again; `get<bool>` would
  // throw on another type.
  return v.is_boolean() && v.get<bool>();
}

ProgramRun::ProgramRun(const std::string& script, std::vector<std::string> args,
                       const std::map<std::string, std::string>& files, const RunHooks& hooks) {
  // TempFolder has already reported the failure; `exit_code` stays -1 and `final_state` null.
  if (folder.empty()) return;
  for (const auto& [name, content] : files) {
    // The temporary stream closes at the end of the statement, so the content is written out
    // before the program starts.
    std::ofstream(folder + "/" + name, std::ios::binary) << content;
  }
  // The script named on the command line is just a placeholder here: the commands come from
  // `script`, parsed below and handed straight to the front end.
  if (!hooks.as_window) args.insert(args.end(), {"--headless", "--script=-"});
  app::ParsedOptions parsed = app::ParseOptions(args);
  if (!parsed.status.ok()) {
    ADD_FAILURE() << parsed.status.error;
    return;
  }

  platform::Result<std::vector<host::ScriptCommand>> commands = host::ParseScript(script);
  if (!commands.ok()) {
    ADD_FAILURE() << commands.error();
    return;
  }
  platform::VirtualClock virtual_clock;
  platform::SteadyClock real_clock{platform::SteadyClock::StartingNow{}};
  platform::Clock& clock = parsed.options.real_clock ? static_cast<platform::Clock&>(real_clock)
                                                     : static_cast<platform::Clock&>(virtual_clock);
  // Starts after the early returns, so that each capture begun is ended at the bottom.
  if (hooks.capture_errors) testing::internal::CaptureStderr();
  // The script's states and screenshots are kept in memory; a drop goes to the program.
  struct Keeper : machine::HostRequests {
    Keeper(ProgramRun& run, app::Program& program, const RunHooks& hooks)
        : run(run), program(program), hooks(hooks) {}
    platform::Status WriteState(const std::string& name) override {
      Snapshot s;
      // A copy, because the program goes on changing its own state. A name used twice keeps the
      // later snapshot.
      s.state = std::make_unique<core::State>(program.State());
      s.json = program.StateJson();
      s.values = SplitLines(s.json);
      run.states[name] = std::move(s);
      // Comes last, so the snapshot is already stored when the hook runs.
      if (hooks.at_state) hooks.at_state(name);
      return platform::Status::Ok();
    }
    platform::Status WriteScreenshot(const std::string& name) override {
      run.shots[name] = std::make_unique<machine::RgbFrame>(program.Runtime().CurrentFrame());
      return platform::Status::Ok();
    }
    void Drop(const std::string& path) override { program.Drop(path); }
    void Resume(const std::string& path) override { program.Resume(path); }
    std::optional<double> StateNumber(const std::string& key) override {
      return program.StateNumber(key);
    }
    ProgramRun& run;
    app::Program& program;
    const RunHooks& hooks;
  };
  // Declared before `program`, so both outlive it. They stay null until the program asks for its
  // front end.
  std::unique_ptr<Keeper> keeper;
  std::unique_ptr<host::HeadlessFrontEnd> front_end;
  app::ProgramParts parts;
  parts.front_end = [&](app::FrontEndNeeds needs) -> machine::FrontEnd& {
    keeper = std::make_unique<Keeper>(*this, needs.program, hooks);
    // Moves the commands out, so this factory is good for a single call.
    front_end = std::make_unique<host::HeadlessFrontEnd>(
        std::move(*commands), clock, needs.controls, *keeper,
        host::HeadlessFrontEnd::Frames::kOnDemand, nullptr);
    return *front_end;
  };
  parts.clock_start = hooks.clock_start;
  if (hooks.run_observer != nullptr) {
    parts.run_observer = [&hooks](const records::RunStore&) -> records::RunObserver& {
      return *hooks.run_observer;
    };
  }
  // Held by pointer so that it can be destroyed before the error capture ends.
  auto program =
      std::make_unique<app::Program>(parsed.options, clock, parts, core::DataFolders{folder});
  app::Program& p = *program;
  p.Run();
  // Relies on the factory above having run by now; `front_end` would be null otherwise.
  exit_code = front_end->ExitCode();
  if (!front_end->Error().empty()) ADD_FAILURE() << front_end->Error();
  final_state = std::make_unique<core::State>(p.State());
  // The final state is copied before this. What the program's destructor says on standard error
  // still lands in `errors`.
  program.reset();
  if (hooks.capture_errors) errors = testing::internal::GetCapturedStderr();
}

const Snapshot& ProgramRun::State(const std::string& name) const {
  const auto it = states.find(name);
  if (it == states.end()) {
    ADD_FAILURE() << "the script took no state " << name;
    // A reference must be returned even on failure, so a static stands in. Its default state lets
    // a test read `state` without a null pointer, while its empty JSON makes the typed getters
    // fail.
    static const Snapshot empty = [] {
      Snapshot s;
      s.state = std::make_unique<core::State>();
      return s;
    }();
    return empty;
  }
  return it->second;
}

const machine::RgbFrame& ProgramRun::Shot(const std::string& name) const {
  const auto it = shots.find(name);
  if (it == shots.end()) {
    ADD_FAILURE() << "the script took no screenshot " << name;
    static const machine::RgbFrame empty{};
    return empty;
  }
  return *it->second;
}

}  // namespace support
