#include "records/state_dump.h"

#include <fstream>
#include <type_traits>
#include <variant>

#include "core/series.h"
#include "machine/sjis.h"
#include "records/json_writer.h"

namespace records {
namespace {

template <typename Array>
std::vector<double> Numbers(const Array& values, size_t count) {
  std::vector<double> out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) out.push_back(values[i]);
  return out;
}

void WriteScalars(JsonObjectWriter& w, const core::State& s) {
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
  for (const auto& [name, value] : scalars) w.Number(name, value);
}

void WriteArrays(JsonObjectWriter& w, const core::State& s) {
  const size_t recorded = static_cast<size_t>(core::RecordedSamples(s));
  w.NumberArray("TempSeries", Numbers(s.TempSeries, recorded));
  w.NumberArray("ActiveTable", Numbers(s.ActiveTable, core::kTableSize));
  w.NumberArray("LiquidTable", Numbers(s.LiquidTable, core::kTableSize));
  w.NumberArray("AirTable", Numbers(s.AirTable, core::kTableSize));
  std::string rules = "[";
  for (size_t i = 0; i < s.RuleTable.size(); ++i) {
    if (i) rules += ", ";
    rules += '[';
    for (size_t j = 0; j < 4; ++j) {
      if (j) rules += ',';
      rules += JsonObjectWriter::FormatNumber(s.RuleTable[i][j]);
    }
    rules += ']';
  }
  rules += ']';
  w.Raw("RuleTable", rules);
  std::vector<std::string> texts;
  for (const std::string& t : s.RuleText) texts.push_back(machine::SjisToUtf8(t));
  w.StringArray("RuleText", texts);
}

void WriteControls(JsonObjectWriter& w, const forms::Runtime& runtime) {
  for (const auto& form : runtime.Forms()) {
    w.Bool(form->Name() + ".Visible", form->Visible());
    for (const auto& control : form->Controls()) {
      const std::string prefix = form->Name() + "." + control->Name() + ".";
      for (const forms::Property& p : control->Properties()) {
        std::visit(
            [&](const auto& v) {
              using T = std::decay_t<decltype(v)>;
              if constexpr (std::is_same_v<T, bool>) {
                w.Bool(prefix + p.name, v);
              } else if constexpr (std::is_same_v<T, std::string>) {
                w.String(prefix + p.name, machine::SjisToUtf8(v));
              } else {
                w.Number(prefix + p.name, static_cast<double>(v));
              }
            },
            p.value);
      }
    }
  }
}

void WriteModalBoxes(JsonObjectWriter& w, const forms::Runtime& runtime) {
  const auto box = runtime.OpenBox();
  const bool message = box && !box->is_input_box;
  const bool input = box && box->is_input_box;
  w.Bool("MsgBox.Visible", message);
  w.String("MsgBox.Text", message ? machine::SjisToUtf8(box->text) : "");
  w.String("MsgBox.Title", message ? machine::SjisToUtf8(box->title) : "");
  w.Bool("InputBox.Visible", input);
  w.String("InputBox.Prompt", input ? machine::SjisToUtf8(box->text) : "");
  w.String("InputBox.Title", input ? machine::SjisToUtf8(box->title) : "");
}

}  // namespace

std::string StateJson(const core::State& state, const forms::Runtime& runtime,
                      const machine::TextConsole& console, const platform::Clock& clock,
                      const HostStatus& host) {
  JsonObjectWriter w;
  WriteScalars(w, state);
  WriteArrays(w, state);
  WriteControls(w, runtime);
  WriteModalBoxes(w, runtime);
  std::vector<std::string> lines;
  for (const std::string& line : console.History()) lines.push_back(machine::SjisToUtf8(line));
  w.StringArray("PrintedLines", lines);
  w.Number("PrintedLinesDropped", static_cast<double>(console.DroppedLines()));
  w.Number("Clock", static_cast<double>(clock.Now() / platform::kNanosPerMilli));
  w.Bool("Running", runtime.Running());
  w.String("SaveError", host.save_error);
  w.String("RunFile", host.run_file);
  w.StringArray("HostMessages", host.host_messages);
  return w.Finish();
}

platform::Status WriteStateFile(const std::string& path, const core::State& state,
                                const forms::Runtime& runtime, const machine::TextConsole& console,
                                const platform::Clock& clock, const HostStatus& host) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return platform::Status::Failure("cannot write the state file " + path);
  out << StateJson(state, runtime, console, clock, host);
  out.close();
  if (!out) return platform::Status::Failure("cannot write the state file " + path);
  return platform::Status::Ok();
}

}  // namespace records
