// SPDX-License-Identifier: GPL-2.0-or-later
#include "records/state_dump.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <variant>

#include "core/series.h"
#include "machine/sjis.h"
#include "records/json_text.h"

namespace records {
namespace {

using Json = nlohmann::ordered_json;

// Copies the first `count` values as doubles into a JSON array. Nothing checks `count` against the
// array's length, so the caller must keep it within bounds; a count of 0 gives an empty array, not
// null.
template <typename Array>
Json Numbers(const Array& values, size_t count) {
  Json out = Json::array();
  for (size_t i = 0; i < count; ++i) out.push_back(static_cast<double>(values[i]));
  return out;
}

// Each scalar goes out as a double under its own member name, so a flag held as a number reads
// back as a number, unlike the JSON booleans that WriteControls makes.
void WriteScalars(Json& w, const core::State& s) {
  const std::pair<const char*, double> scalars[] = {
      {"ScaleMax", s.ScaleMax},
      {"ScaleMin", s.ScaleMin},
      {"SensorKind", s.SensorKind},
      {"AutoScale", s.AutoScale},
      {"SampleCount", s.SampleCount},
      {"ChartOrigin", s.ChartOrigin},
      {"ShownMax", s.ShownMax},
      {"ShownMin", s.ShownMin},
      {"ScaleHeight", s.ScaleHeight},
      {"PixelsPerDegree", s.PixelsPerDegree},
      {"LevelY", s.LevelY},
      {"LevelTemp", s.LevelTemp},
      {"PrevPlotX", s.PrevPlotX},
      {"PrevPlotY", s.PrevPlotY},
      {"PrevRunX", s.PrevRunX},
      {"PrevRunY", s.PrevRunY},
      {"PortNumber", s.PortNumber},
      {"PortCommand", s.PortCommand},
      {"PortReply", s.PortReply},
      {"DeviceMissing", s.DeviceMissing},
      {"ErrorCode", s.ErrorCode},
      {"RuleCount", s.RuleCount},
      {"OndokeiBack", s.OndokeiBack},
      {"OndokeiMemori", s.OndokeiMemori},
      {"OndokeiWaku", s.OndokeiWaku},
      {"OndokeiGlass", s.OndokeiGlass},
      {"OndokeiGlassWaku", s.OndokeiGlassWaku},
      {"OndokeiEki", s.OndokeiEki},
      {"OndokeiMozi", s.OndokeiMozi},
      {"GrphBack", s.GrphBack},
      {"GrphMemori", s.GrphMemori},
      {"GrphWaku", s.GrphWaku},
      {"GrphLine", s.GrphLine},
      {"GrphTateMozi", s.GrphTateMozi},
      {"GrphYokoMozi", s.GrphYokoMozi},
  };
  for (const auto& [name, value] : scalars) w[name] = value;
}

void WriteArrays(Json& w, const core::State& s) {
  // TempSeries is cut to the samples recorded so far, so its length in the JSON tells how many
  // there are; the three tables go out at their full fixed size.
  const size_t recorded = static_cast<size_t>(core::RecordedSamples(s));
  w["TempSeries"] = Numbers(s.TempSeries, recorded);
  w["ActiveTable"] = Numbers(s.ActiveTable, core::kTableSize);
  w["LiquidTable"] = Numbers(s.LiquidTable, core::kTableSize);
  w["AirTable"] = Numbers(s.AirTable, core::kTableSize);
  // An ordered_json object keeps its members in a vector, so adding a key can move the others.
  // `rules` must be filled before the next key is added to `w`, and not used after it.
  Json& rules = w["RuleTable"] = Json::array();
  for (const auto& rule : s.RuleTable) rules.push_back(Numbers(rule, 4));
  Json& texts = w["RuleText"] = Json::array();
  for (const std::string& t : s.RuleText) texts.push_back(machine::SjisToUtf8(t));
}

// Flattens forms and controls into dotted keys of one object: property Text of control B on form A
// becomes "A.B.Text". Should two controls yield the same key, the later value replaces the
// earlier.
void WriteControls(Json& w, const forms::Runtime& runtime) {
  for (const auto& form : runtime.Forms()) {
    w[form->Name() + ".Visible"] = form->Visible();
    for (const auto& control : form->Controls()) {
      const std::string prefix = form->Name() + "." + control->Name() + ".";
      for (const forms::Property& p : control->Properties()) {
        std::visit(
            [&](const auto& v) {
              using T = std::decay_t<decltype(v)>;
              // Tested ahead of the cast below, which would also accept a bool and turn true into
              // 1.0. The branch is picked at compile time, so the cast is never compiled for
              // strings.
              if constexpr (std::is_same_v<T, bool>) {
                w[prefix + p.name] = v;
              } else if constexpr (std::is_same_v<T, std::string>) {
                w[prefix + p.name] = machine::SjisToUtf8(v);
              } else {
                w[prefix + p.name] = static_cast<double>(v);
              }
            },
            p.value);
      }
    }
  }
}

// The six keys are written whether or not a box is open, so a reader finds them each time. At most
// one Visible is true, and the texts of the other kind are empty.
void WriteModalBoxes(Json& w, const forms::Runtime& runtime) {
  const auto box = runtime.OpenBox();
  const bool message = box && !box->is_input_box;
  const bool input = box && box->is_input_box;
  w["MsgBox.Visible"] = message;
  w["MsgBox.Text"] = message ? machine::SjisToUtf8(box->text) : "";
  w["MsgBox.Title"] = message ? machine::SjisToUtf8(box->title) : "";
  w["InputBox.Visible"] = input;
  w["InputBox.Prompt"] = input ? machine::SjisToUtf8(box->text) : "";
  w["InputBox.Title"] = input ? machine::SjisToUtf8(box->title) : "";
}

}  // namespace

std::string StateJson(const core::State& state, const forms::Runtime& runtime,
                      const machine::TextConsole& console, const platform::Clock& clock,
                      const HostStatus& host) {
  Json w = Json::object();
  WriteScalars(w, state);
  WriteArrays(w, state);
  WriteControls(w, runtime);
  WriteModalBoxes(w, runtime);
  std::vector<std::string> lines;
  for (const std::string& line : console.History()) lines.push_back(machine::SjisToUtf8(line));
  w["PrintedLines"] = lines;
  w["PrintedLinesDropped"] = static_cast<double>(console.DroppedLines());
  // Still typed as Nanos, but from here on a count of milliseconds: 2,500,000,000 becomes 2500.
  const platform::Nanos millis = clock.Now() / platform::kNanosPerMilli;
  w["Clock"] = static_cast<double>(millis);
  w["Running"] = runtime.Running();
  // The host's values are stored as given, without the Shift-JIS conversion used above, so its
  // texts must already be UTF-8.
  w["SaveError"] = host.save_error;
  w["RunFile"] = host.run_file;
  w["HostMessages"] = host.host_messages;
  w["HostMessagesShown"] = host.host_messages_shown;
  w["ShareAddress"] = host.share_address;
  w["ShareViewers"] = host.share_viewers;
  return JsonText(w);
}

platform::Status WriteStateFile(const std::string& path, const core::State& state,
                                const forms::Runtime& runtime, const machine::TextConsole& console,
                                const platform::Clock& clock, const HostStatus& host) {
  // Opening empties a file already there, so its old content is gone even if a later step fails.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return platform::Status::Failure("cannot write the state file " + path);
  out << StateJson(state, runtime, console, clock, host);
  // Closed before the check because the stream buffers: a full disk may show only when the last
  // bytes are flushed.
  out.close();
  if (!out) return platform::Status::Failure("cannot write the state file " + path);
  return platform::Status::Ok();
}

// Looks `key` up whole, dots included, in the top-level object; it is not a path.
std::optional<double> StateNumber(const std::string& json, const std::string& key) {
  // With exceptions turned off, malformed text parses to a discarded value, which is no object and
  // so ends as nullopt on the next line.
  const Json state = Json::parse(json, nullptr, false);
  if (!state.is_object()) return std::nullopt;
  const auto it = state.find(key);
  if (it == state.end()) return std::nullopt;
  // Booleans do not count as numbers in this library, so they need their own case: "Running" set
  // to true reads as 1.0. Strings, arrays and null give nullopt.
  if (it->is_boolean()) return it->get<bool>() ? 1.0 : 0.0;
  if (!it->is_number()) return std::nullopt;
  return it->get<double>();
}

}  // namespace records
