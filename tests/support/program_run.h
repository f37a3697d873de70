#pragma once
// Runs the whole program headless from a script, in-process, in a fresh folder that holds
// the given settings files, and keeps what the script's `state NAME` and `screenshot NAME`
// commands saw, by NAME, instead of writing files.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/graphics_plane.h"

namespace support {

struct Snapshot {
  std::unique_ptr<core::State> state;
  std::string json;
  std::map<std::string, std::string> values;  // key -> the value's JSON text

  bool Has(const std::string& key) const { return values.count(key) != 0; }
  // Pre: the key exists (a test failure otherwise, with the key named).
  std::string Str(const std::string& key) const;  // a JSON string, unquoted (UTF-8)
  double Num(const std::string& key) const;
  bool Bool(const std::string& key) const;
};

struct ProgramRun {
  // `args` are host options without --headless/--script, e.g. {"--sim=heating"}.
  // `files` are written into the run's folder before the start: name -> content.
  explicit ProgramRun(const std::string& script, std::vector<std::string> args = {"--sim"},
                      const std::map<std::string, std::string>& files = {});
  ~ProgramRun();

  const Snapshot& State(const std::string& name) const;  // Pre: taken by the script
  const platform::RgbFrame& Shot(const std::string& name) const;

  int exit_code = -1;
  std::string folder;
  std::map<std::string, Snapshot> states;
  std::map<std::string, std::unique_ptr<platform::RgbFrame>> shots;
  std::unique_ptr<core::State> final_state;  // the state after the run ended
};

}  // namespace support
