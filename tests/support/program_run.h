// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Runs the whole program headless from a script, in-process, in a fresh folder that holds
// the given settings files, and keeps what the script's `state NAME` and `screenshot NAME`
// commands saw, by NAME, instead of writing files.

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/state.h"
#include "machine/graphics_plane.h"
#include "records/run_events.h"
#include "tests/support/temp_folder.h"

namespace support {

struct Snapshot {
  std::unique_ptr<core::State> state;
  std::string json;
  std::map<std::string, std::string> values;  // key -> the value's JSON text

  bool Has(const std::string& key) const { return values.contains(key); }
  // Pre: the key exists (a test failure otherwise, with the key named).
  std::string Str(const std::string& key) const;  // a JSON string, unquoted (UTF-8)
  double Num(const std::string& key) const;
  bool Bool(const std::string& key) const;
  std::vector<std::string> Strings(const std::string& key) const;  // an array of strings

 private:
  nlohmann::ordered_json Value(const std::string& key) const;
  mutable std::optional<nlohmann::ordered_json> parsed;  // json, read at the first question
};

// What a test may add to a run.
struct RunHooks {
  // The local time at virtual time 0, for runs kept on disk with known names and times.
  std::optional<std::time_t> clock_start;
  // Called at each `state NAME` of the script, after the state was taken, with NAME: the
  // test can look at files or change them while the program runs.
  std::function<void(const std::string&)> at_state;
  // Runs the program as the window would (the default runs folder), on the same headless
  // front end.
  bool as_window = false;
  // Keeps what the program says on standard error in ProgramRun::errors.
  bool capture_errors = false;
  // Hears the run's events after the run store (not owned; outlives the run).
  records::RunObserver* run_observer = nullptr;
};

struct ProgramRun {
  // `args` are host options without --headless/--script, e.g. {"--sim=heating"}; with
  // "--real-clock" the script's waits take real time.
  // `files` are written into the run's folder before the start: name -> content.
  explicit ProgramRun(const std::string& script, std::vector<std::string> args = {"--sim"},
                      const std::map<std::string, std::string>& files = {},
                      const RunHooks& hooks = {});

  const Snapshot& State(const std::string& name) const;  // Pre: taken by the script
  const machine::RgbFrame& Shot(const std::string& name) const;

  int exit_code = -1;
  TempFolder temp;
  std::string folder = temp.path().string();
  std::map<std::string, Snapshot> states;
  std::map<std::string, std::unique_ptr<machine::RgbFrame>> shots;
  std::unique_ptr<core::State> final_state;  // the state after the run ended
  std::string errors;                        // standard error, with capture_errors
};

}  // namespace support
