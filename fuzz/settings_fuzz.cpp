// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file reader on arbitrary content: ApplySettingsText over the defaults, then
// the properties every content must leave behind.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/error_trap.h"
#include "core/settings_file.h"
#include "core/state.h"
#include "fuzz/fuzz_check.h"
#include "machine/line_printer.h"
#include "tests/support/recording.h"

namespace {

bool IsColour(int16_t c) {
  return c >= -15 && c <= 15;
}

// A threshold printed by a rule line: hundredths of a whole number of degrees, or the end
// of the 16-bit range where the number saturated.
bool IsThresholdLine(const std::string& line) {
  if (line.empty() || line.size() > 6) return false;
  const std::size_t digits_from = line[0] == '-' ? 1 : 0;
  if (digits_from == line.size()) return false;
  for (std::size_t i = digits_from; i < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  const long value = std::stol(line);
  return value == -32768 || value == 32767 || value % 100 == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);

  core::State state;
  core::SetDefaultSettings(state);
  support::RecordingPrinter printer;
  std::vector<core::SettingsNote> notes;
  {
    core::ErrorTrap trap(state);
    notes = core::ApplySettingsText(state, printer, std::string(content), trap);
  }

  // Every note is on a line of the content and tells what a value became within its range;
  // each can be said, in English and in Japanese.
  const std::size_t lines =
      1 + static_cast<std::size_t>(std::count(content.begin(), content.end(), '\r'));
  using Kind = core::SettingsNote::Kind;
  support::RecordingDiagnostics told;
  for (const core::SettingsNote& note : notes) {
    FUZZ_CHECK(note.line >= 1 && static_cast<std::size_t>(note.line) <= lines);
    FUZZ_CHECK(note.other_line == 0 ||
               (note.other_line > note.line && static_cast<std::size_t>(note.other_line) <= lines));
    if (note.kind == Kind::kColour || note.kind == Kind::kRuleColour) {
      FUZZ_CHECK(note.value >= 0 && note.value <= 15);
    }
    if (note.kind == Kind::kPort) FUZZ_CHECK(note.value >= 1 && note.value <= 4);
    if (note.kind == Kind::kScaleBound) FUZZ_CHECK(note.value == -30 || note.value == 120);
    if (note.kind == Kind::kFlagValue) FUZZ_CHECK(note.value != 0 && note.value != -1);
    if (note.kind == Kind::kRuleOverLimit) FUZZ_CHECK(note.value > core::kRuleMax);
    if (note.kind == Kind::kScaleOrdered) {
      FUZZ_CHECK(note.value == state.ScaleMax && note.other_value == state.ScaleMin);
    }
    core::TellSettingsNote(told, note, "ONDO.TXT");
    FUZZ_CHECK(!told.lines.back().empty() && !told.shown.back().empty());
  }

  for (const int16_t colour :
       {state.OndokeiBack, state.OndokeiMemori, state.OndokeiWaku, state.OndokeiGlass,
        state.OndokeiGlassWaku, state.OndokeiEki, state.OndokeiMozi, state.GrphBack,
        state.GrphMemori, state.GrphWaku, state.GrphLine, state.GrphTateMozi, state.GrphYokoMozi}) {
    FUZZ_CHECK(IsColour(colour));
  }
  // The scale the gauge divides by: its top above its bottom, within the bounds (the top
  // raised to 130 at most when the file gave a scale out of order).
  FUZZ_CHECK(state.ScaleMin >= -30 && state.ScaleMin <= 120);
  FUZZ_CHECK(state.ScaleMax > state.ScaleMin);
  FUZZ_CHECK(state.ScaleMax <= 130);
  FUZZ_CHECK(state.RuleCount >= 0 && state.RuleCount <= core::kRuleMax);
  FUZZ_CHECK(state.ErrorCode == 0 || state.ErrorCode == platform::kInputPastEnd);
  for (int slot = 0; slot < core::kRuleSlots; ++slot) {
    const auto& fields = state.RuleTable[static_cast<std::size_t>(slot)];
    FUZZ_CHECK(fields[0] == 0 || fields[0] == -1);
    if (slot > state.RuleCount || slot == 0) {
      FUZZ_CHECK(state.RuleText[static_cast<std::size_t>(slot)].empty());
      FUZZ_CHECK(fields == (std::array<int16_t, 4>{}));
    }
    // A rule's text is one line of the content: no CR, no NUL, never longer than it.
    const std::string& text = state.RuleText[static_cast<std::size_t>(slot)];
    FUZZ_CHECK(text.find('\r') == std::string::npos);
    FUZZ_CHECK(text.find('\0') == std::string::npos);
    FUZZ_CHECK(text.find('\x1a') == std::string::npos);
    FUZZ_CHECK(text.size() <= size);
  }
  for (const std::string& line : printer.lines) FUZZ_CHECK(IsThresholdLine(line));

  // Normalising drops the leading blanks and keeps every later byte in place, changing only
  // lower-case letters (a-z, or the trail byte of a full-width one) into capitals.
  std::size_t start = 0;
  while (true) {
    if (content.substr(start, 1) == " ") {
      start += 1;
    } else if (content.substr(start, 2) == "\x81\x40") {
      start += 2;
    } else {
      break;
    }
  }
  const std::string normalised = core::NormaliseLine(content);
  FUZZ_CHECK(normalised.size() == size - start);
  for (std::size_t i = 0; i < normalised.size(); ++i) {
    const auto in = static_cast<uint8_t>(content[start + i]);
    const auto out = static_cast<uint8_t>(normalised[i]);
    if (in == out) continue;
    const bool ascii = in >= 'a' && in <= 'z' && out == in - 0x20;
    const bool full_width = in >= 0x81 && in <= 0x9A && out == in - 0x21 && i > 0 &&
                            static_cast<uint8_t>(normalised[i - 1]) == 0x82;
    FUZZ_CHECK(ascii || full_width);
  }
  return 0;
}
