// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/settings_file.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/box_link.h"
#include "core/core_texts.h"
#include "core/near_names.h"
#include "core/series.h"
#include "machine/graphics_plane.h"
#include "machine/sjis.h"

namespace core {

namespace {

constexpr int16_t kBoundLow = -30;
constexpr int16_t kBoundHigh = 120;

enum class KeyKind { kColour, kSensorKind, kScaleMode, kBound, kPort };

struct Key {
  std::string_view name;  // upper-cased, with its equals sign
  KeyKind kind;
  int16_t State::*int_field;  // colours and the port
  float State::*float_field;  // the flags and the bounds
  int16_t default_value;
  std::string_view shown;  // as the documentation spells it, for the messages
};

// In the order in which the keys are tested and the defaults are set.
constexpr Key kKeys[] = {
    {"ONDOKEIBACK=", KeyKind::kColour, &State::OndokeiBack, nullptr, 6, "OndokeiBack"},
    {"ONDOKEIMEMORI=", KeyKind::kColour, &State::OndokeiMemori, nullptr, 7, "OndokeiMemori"},
    {"ONDOKEIWAKU=", KeyKind::kColour, &State::OndokeiWaku, nullptr, 15, "OndokeiWaku"},
    {"ONDOKEIGLASS=", KeyKind::kColour, &State::OndokeiGlass, nullptr, 15, "OndokeiGlass"},
    {"ONDOKEIGLASSWAKU=", KeyKind::kColour, &State::OndokeiGlassWaku, nullptr, 0,
     "OndokeiGlassWaku"},
    {"ONDOKEIEKI=", KeyKind::kColour, &State::OndokeiEki, nullptr, 12, "OndokeiEki"},
    {"ONDOKEIMOZI=", KeyKind::kColour, &State::OndokeiMozi, nullptr, 15, "OndokeiMozi"},
    {"GRPHBACK=", KeyKind::kColour, &State::GrphBack, nullptr, 7, "GrphBack"},
    {"GRPHMEMORI=", KeyKind::kColour, &State::GrphMemori, nullptr, 1, "GrphMemori"},
    {"GRPHWAKU=", KeyKind::kColour, &State::GrphWaku, nullptr, 15, "GrphWaku"},
    {"GRPHLINE=", KeyKind::kColour, &State::GrphLine, nullptr, 12, "GrphLine"},
    {"GRPHTATEMOZI=", KeyKind::kColour, &State::GrphTateMozi, nullptr, 0, "GrphTateMozi"},
    {"GRPHYOKOMOZI=", KeyKind::kColour, &State::GrphYokoMozi, nullptr, 0, "GrphYokoMozi"},
    {"KION=", KeyKind::kSensorKind, nullptr, &State::SensorKind, -1, "Kion"},
    {"ZIDOU=", KeyKind::kScaleMode, nullptr, &State::AutoScale, -1, "Zidou"},
    {"MAX=", KeyKind::kBound, nullptr, &State::ScaleMax, 100, "Max"},
    {"MIN=", KeyKind::kBound, nullptr, &State::ScaleMin, -10, "Min"},
    {"PORT=", KeyKind::kPort, &State::PortNumber, nullptr, 1, "Port"},
};

using machine::IsDigit;

int16_t Saturate(int64_t n) {
  return static_cast<int16_t>(std::clamp<int64_t>(n, INT16_MIN, INT16_MAX));
}

// The end of the run of digits (and minus signs, when `minus_too`) that starts at `from`.
std::size_t RunEnd(std::string_view text, std::size_t from, bool minus_too) {
  std::size_t i = from;
  while (i < text.size() && (IsDigit(text[i]) || (minus_too && text[i] == '-'))) ++i;
  return i;
}

// The value of a run: an optional minus sign, then digits up to the first other
// character; 0 without digits. The magnitude stops growing above 10^6, far outside 16 bits
// even after the hundredfold of a threshold, so nothing here overflows.
int64_t RunValue(std::string_view run) {
  std::size_t i = 0;
  const bool negative = !run.empty() && run[0] == '-';
  if (negative) ++i;
  int64_t magnitude = 0;
  for (; i < run.size() && IsDigit(run[i]); ++i) {
    if (magnitude <= 1'000'000) magnitude = magnitude * 10 + (run[i] - '0');
  }
  return negative ? -magnitude : magnitude;
}

// The lines of a settings file, split in place. The content ends at its first byte 26
// (Ctrl-Z), as a sensor-table file does. A line ends at a CR, an LF right after it
// belonging to the line end; any other LF stays in the line. NUL bytes are dropped by
// moving the rest of the line up over them, inside the line, so a line is handed out as a
// piece of the content itself, which its reader may change (normalise) as it likes: the
// reader never looks at those bytes again.
class LineReader {
 public:
  explicit LineReader(std::string& content)
      : text_(content.data(), std::min(content.size(), content.find(kEndOfContent))) {}

  // The next line, or nothing at the end of the content.
  std::optional<std::span<char>> ReadLine() {
    if (pos_ >= text_.size()) return std::nullopt;
    char* const start = text_.data() + pos_;
    char* const cr = std::find(start, text_.data() + text_.size(), '\r');
    const std::span<char> line(start, std::remove(start, cr, '\0'));
    pos_ = static_cast<std::size_t>(cr - text_.data());
    if (pos_ < text_.size()) ++pos_;  // the CR
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return line;
  }

 private:
  std::span<char> text_;
  std::size_t pos_ = 0;
};

// The number of bytes of the blanks at the start of `line`.
std::size_t LeadingBlanks(std::string_view line) {
  std::size_t start = 0;
  for (;;) {
    if (start < line.size() && line[start] == ' ') {
      start += 1;
    } else if (machine::IsFullWidthBlank(line, start)) {
      start += 2;
    } else {
      return start;
    }
  }
}

// Upper-cases a-z and the full-width a-z of `text` where it stands.
void UpperCase(std::span<char> text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 'a' && byte <= 'z') {
      text[i] = static_cast<char>(byte - ('a' - 'A'));
    } else if (machine::CharLength({text.data(), text.size()}, i) == 2) {
      const auto trail = static_cast<unsigned char>(text[i + 1]);
      if (byte == 0x82 && trail >= 0x81 && trail <= 0x9A) {
        text[i + 1] = static_cast<char>(trail - 0x21);  // full-width a-z to A-Z
      }
      ++i;  // the trail byte is part of this character
    }
  }
}

// Normalises `line` where it stands, as NormaliseLine does, and returns the normalised
// line: a piece of `line`.
std::string_view NormaliseInPlace(std::span<char> line) {
  const std::span<char> rest =
      line.subspan(LeadingBlanks(std::string_view(line.data(), line.size())));
  UpperCase(rest);
  return {rest.data(), rest.size()};
}

// A number of the file as the program takes it, where that is not the number written.
struct Correction {
  SettingsNote::Kind kind;
  int16_t value;
};

// Sets the setting of `key` from the number n, and says what the program takes it as where
// that is not n: the colour it is drawn in, the bound of the scale, the port the box is
// looked for on, or n itself for a sensor kind or scale mode that is neither -1 nor 0
// (taken as 0 is).
std::optional<Correction> ApplySetting(State& state, const Key& key, int16_t n) {
  using Kind = SettingsNote::Kind;
  switch (key.kind) {
    case KeyKind::kColour: {
      state.*key.int_field = static_cast<int16_t>(n % 16);  // keeps the sign of n
      const int16_t drawn = machine::PaletteIndex(n);
      if (drawn != n) return Correction{Kind::kColour, drawn};
      return std::nullopt;
    }
    case KeyKind::kSensorKind:
    case KeyKind::kScaleMode:
      state.*key.float_field = n;
      if (n != -1 && n != 0) return Correction{Kind::kFlagValue, n};
      return std::nullopt;
    case KeyKind::kBound: {
      const int16_t bound = std::clamp<int16_t>(n, kBoundLow, kBoundHigh);
      state.*key.float_field = bound;
      if (bound != n) return Correction{Kind::kScaleBound, bound};
      return std::nullopt;
    }
    case KeyKind::kPort: {
      state.*key.int_field = n;  // brought into 1..4 when the port is opened
      const int16_t used = ClampPortNumber(n);
      if (used != n) return Correction{Kind::kPort, used};
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// The numbers of a rule line that the program takes as others: a threshold or a display
// time beyond 16 bits (saturated), a colour outside 0..15 (the colour it is drawn in).
struct RuleCorrections {
  std::optional<int16_t> threshold, time, colour;
};

// A rule line, already normalised; `text` is the line after it, if there was one.
RuleCorrections ApplyRule(State& state, machine::LinePrinter& printer, std::string_view rule,
                          std::optional<std::span<const char>> text, ErrorTrap& trap) {
  state.RuleCount = std::min<int16_t>(static_cast<int16_t>(state.RuleCount + 1), kRuleMax);
  const int slot = state.RuleCount;
  if (trap.Record(text ? 0 : platform::kInputPastEnd)) {
    state.RuleText[slot].assign(text->data(), text->size());  // one copy, into its slot
  }

  RuleCorrections corrected;
  const char letter = rule[0];
  if (letter != 'U' && letter != 'D') return corrected;  // T and C lines set no fields
  std::array<int16_t, 4>& fields = state.RuleTable[slot];
  fields[0] = letter == 'U' ? -1 : 0;
  std::size_t p = RunEnd(rule, 1, true);
  const int64_t hundredths = RunValue(rule.substr(1, p - 1)) * 100;
  fields[1] = Saturate(hundredths);
  if (fields[1] != hundredths) corrected.threshold = fields[1];
  printer.PrintLine(std::to_string(fields[1]));
  if (p < rule.size() && rule[p] == 'T') {
    const std::size_t end = RunEnd(rule, p + 1, false);
    const int64_t seconds = RunValue(rule.substr(p + 1, end - p - 1));
    fields[2] = Saturate(seconds);
    if (fields[2] != seconds) corrected.time = fields[2];
    p = end;
  }
  if (p < rule.size() && rule[p] == 'C') {
    const std::size_t end = RunEnd(rule, p + 1, false);
    const int64_t colour = RunValue(rule.substr(p + 1, end - p - 1));
    fields[3] = Saturate(colour);
    const int16_t drawn = machine::PaletteIndex(fields[3]);
    if (drawn != colour) corrected.colour = drawn;
  }
  return corrected;
}

// The first `kSettingsNoteTextMax` bytes of `line`, not splitting a two-byte character.
std::string NoteText(std::string_view line) {
  return std::string(line.substr(0, machine::FitCells(line, kSettingsNoteTextMax)));
}

// The start of the line (as much as a setting can take) with the full-width forms of ASCII
// letters and digits, "＝", "－" and "．" made ASCII (the input method's forms of what a
// setting is written with); nothing when it has none of them.
std::optional<std::string> FoldFullWidth(std::string_view whole_line) {
  constexpr std::size_t kSettingSpan = 128;
  const std::string_view line = whole_line.substr(0, machine::FitCells(whole_line, kSettingSpan));
  std::string folded;
  bool any = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto lead = static_cast<unsigned char>(line[i]);
    if (machine::CharLength(line, i) == 2) {
      const auto trail = static_cast<unsigned char>(line[i + 1]);
      char ascii = 0;
      if (lead == 0x82 && trail >= 0x60 && trail <= 0x79)
        ascii = static_cast<char>('A' + trail - 0x60);
      if (lead == 0x82 && trail >= 0x81 && trail <= 0x9A)
        ascii = static_cast<char>('A' + trail - 0x81);
      if (lead == 0x82 && trail >= 0x4F && trail <= 0x58)
        ascii = static_cast<char>('0' + trail - 0x4F);
      if (lead == 0x81 && trail == 0x81) ascii = '=';
      if (lead == 0x81 && trail == 0x7C) ascii = '-';
      if (lead == 0x81 && trail == 0x44) ascii = '.';
      if (ascii != 0) {
        folded += ascii;
        any = true;
      } else {
        folded.append(line.substr(i, 2));
      }
      ++i;
    } else {
      folded += static_cast<char>(lead);
    }
  }
  if (!any) return std::nullopt;
  return folded;
}

const Key* KnownKey(std::string_view line) {
  for (const Key& candidate : kKeys) {
    if (line.starts_with(candidate.name)) return &candidate;
  }
  return nullptr;
}

bool IsUpperAsciiLetter(char c) {
  return c >= 'A' && c <= 'Z';
}

// A normalised line that looks like a setting: an ASCII name, blanks, then "=". Gives the
// name, or nothing.
std::optional<std::string_view> SettingLikeName(std::string_view line) {
  std::size_t end = 0;
  while (end < line.size() && (IsUpperAsciiLetter(line[end]) || IsDigit(line[end]))) ++end;
  if (end == 0) return std::nullopt;
  std::size_t eq = end;
  while (eq < line.size() && line[eq] == ' ') ++eq;
  if (eq >= line.size() || line[eq] != '=') return std::nullopt;
  return line.substr(0, end);
}

// A known setting's name written with blanks around "=": "MAX = 60", "MAX= 60".
bool IsSpacedKnownKey(std::string_view line) {
  const std::optional<std::string_view> name = SettingLikeName(line);
  if (!name) return false;
  for (const Key& key : kKeys) {
    if (key.name.substr(0, key.name.size() - 1) != *name) continue;
    const std::size_t eq = line.find('=');
    return eq != name->size() || (eq + 1 < line.size() && line[eq + 1] == ' ');
  }
  return false;
}

// The value of a known setting that is not a plain whole number: no digits ("yes"), or a
// fraction, of which only the whole part is read.
bool NotAWholeNumber(std::string_view value) {
  const std::size_t digits_from = !value.empty() && value[0] == '-' ? 1 : 0;
  const std::size_t end = RunEnd(value, digits_from, false);
  if (end == digits_from) return true;
  return end < value.size() && (value[end] == '.' || value[end] == ',');
}

// The known settings one edit away from the name of a setting-like line, in table order.
std::vector<std::string_view> NearKeys(std::string_view name) {
  std::vector<std::string_view> near;
  for (const Key& key : kKeys) {
    if (EditDistance(name, key.shown) == 1) near.push_back(key.shown);
  }
  return near;
}

// Hundredths of a degree as degrees: 32767 is "327.67", -5 is "-0.05".
std::string Degrees(int16_t hundredths) {
  const int magnitude = std::abs(static_cast<int>(hundredths));
  const int fraction = magnitude % 100;
  return (hundredths < 0 ? "-" : "") + std::to_string(magnitude / 100) +
         (fraction < 10 ? ".0" : ".") + std::to_string(fraction);
}

// `names` joined by `word`: "Max", "Max か Min".
std::string Joined(const std::vector<std::string_view>& names, std::string_view word) {
  std::string joined;
  for (const std::string_view name : names) {
    if (!joined.empty()) joined += word;
    joined += name;
  }
  return joined;
}

}  // namespace

int16_t ParseNumber(std::string_view text) {
  return Saturate(RunValue(text.substr(0, RunEnd(text, 0, true))));
}

std::string NormaliseLine(std::string_view line) {
  std::string out(line.substr(LeadingBlanks(line)));
  UpperCase(out);
  return out;
}

void SetDefaultSettings(State& state) {
  for (const Key& key : kKeys) {
    if (key.int_field != nullptr) state.*key.int_field = key.default_value;
    if (key.float_field != nullptr) state.*key.float_field = key.default_value;
  }
  state.ErrorCode = 0;
}

std::vector<SettingsNote> ApplySettingsText(State& state, machine::LinePrinter& printer,
                                            std::string content, ErrorTrap& trap) {
  using Kind = SettingsNote::Kind;
  std::vector<SettingsNote> notes;
  const auto note = [&](Kind kind, int line, std::string_view text) -> SettingsNote& {
    notes.push_back({.kind = kind, .line = line, .text = NoteText(text)});
    return notes.back();
  };
  // The lines that last set the scale's top and bottom, named if the two are out of order.
  struct BoundLine {
    int line = 0;
    std::string text;
  };
  BoundLine max_line;
  BoundLine min_line;
  // Sets a setting and notes the value the program takes where it is not the one written;
  // a sensor kind or scale mode whose note says what its value means needs no second one.
  const auto set = [&](const Key& key, int16_t n, int line, const std::string& written,
                       bool meaning_said) {
    const std::optional<Correction> correction = ApplySetting(state, key, n);
    if (key.kind == KeyKind::kBound) {
      (key.float_field == &State::ScaleMax ? max_line : min_line) = {line, written};
    }
    if (!correction || (meaning_said && correction->kind == Kind::kFlagValue)) return;
    SettingsNote& said = note(correction->kind, line, written);
    said.applied = true;
    said.value = correction->value;
    said.key = key.shown;
  };
  const int rules_before = state.RuleCount;
  int rule_lines = 0;
  LineReader reader(content);
  int line_number = 0;
  while (const std::optional<std::span<char>> raw = reader.ReadLine()) {
    ++line_number;
    const std::string written = NoteText({raw->data(), raw->size()});
    const std::string_view line = NormaliseInPlace(*raw);
    if (line.empty() || line[0] == '\'') continue;
    // Typed with the input method on: read as the ASCII setting it stands for.
    if (const std::optional<std::string> folded = FoldFullWidth(line)) {
      if (const Key* key = KnownKey(*folded)) {
        const int16_t n = ParseNumber(std::string_view(*folded).substr(key->name.size()));
        SettingsNote& said = note(Kind::kFullWidth, line_number, written);
        said.applied = true;
        said.value = n;
        said.key = key->shown;
        set(*key, n, line_number, written, false);
        continue;
      }
    }
    if (const Key* key = KnownKey(line)) {
      const std::string_view value = line.substr(key->name.size());
      const int16_t n = ParseNumber(value);
      const bool spaced = IsSpacedKnownKey(line);
      const bool not_a_number = !spaced && NotAWholeNumber(value);
      if (spaced || not_a_number) {
        SettingsNote& said =
            note(spaced ? Kind::kSpacedKey : Kind::kNotANumber, line_number, written);
        said.applied = true;
        said.value = n;
        said.key = key->shown;
      }
      set(*key, n, line_number, written, not_a_number);
      continue;
    }
    if (std::string_view("UDTC").find(line[0]) != std::string_view::npos) {
      const int rule_line = line_number;
      const std::optional<std::span<char>> message = reader.ReadLine();
      if (message) ++line_number;
      if (const std::optional<std::string_view> name = SettingLikeName(line)) {
        SettingsNote& said = note(Kind::kUnknownKey, rule_line, written);
        said.read_as_rule = true;
        said.near = NearKeys(*name);
      }
      if (!message) {
        note(Kind::kRuleWithoutMessage, rule_line, written);
      } else if (KnownKey(NormaliseLine({message->data(), message->size()})) != nullptr) {
        note(Kind::kMessageIsASetting, rule_line,
             std::string_view(message->data(), message->size()));
      }
      ++rule_lines;
      if (rules_before + rule_lines > kRuleMax) {
        note(Kind::kRuleOverLimit, rule_line, written).value =
            static_cast<int16_t>(std::min(rules_before + rule_lines, int{INT16_MAX}));
      }
      const RuleCorrections corrected = ApplyRule(state, printer, line, message, trap);
      const std::pair<Kind, std::optional<int16_t>> numbers[] = {
          {Kind::kRuleThreshold, corrected.threshold},
          {Kind::kRuleTime, corrected.time},
          {Kind::kRuleColour, corrected.colour}};
      for (const auto& [kind, value] : numbers) {
        if (value) note(kind, rule_line, written).value = *value;
      }
      continue;
    }
    if (IsSpacedKnownKey(line)) {
      note(Kind::kSpacedKey, line_number, written);
    } else if (const std::optional<std::string_view> name = SettingLikeName(line)) {
      note(Kind::kUnknownKey, line_number, written).near = NearKeys(*name);
    } else {
      note(Kind::kStrayText, line_number, written);
    }
  }
  // The gauge divides by ScaleMax - ScaleMin. A scale whose top is not above its bottom is
  // put in order as the settings dialog does; any other scale, however narrow, stands.
  if (!(state.ScaleMax > state.ScaleMin)) {
    OrderScale(state);
    const BoundLine* first = &max_line;
    const BoundLine* second = &min_line;
    if (first->line == 0 || (second->line != 0 && second->line < first->line)) {
      std::swap(first, second);
    }
    if (first->line != 0) {  // never without a line of the file, as the defaults are in order
      SettingsNote& said = note(Kind::kScaleOrdered, first->line, first->text);
      said.applied = true;
      said.value = static_cast<int16_t>(state.ScaleMax);
      said.other_value = static_cast<int16_t>(state.ScaleMin);
      said.other_line = second->line;
      said.other_text = second->text;
    }
  }
  return notes;
}

void TellSettingsNote(messages::Diagnostics& diagnostics, const SettingsNote& note,
                      const std::filesystem::path& file) {
  using Kind = SettingsNote::Kind;
  namespace says = messages::says;
  const messages::MessageKind* kind = &says::kSettingsStrayText;
  std::string value = std::to_string(note.value);
  std::string japanese_extra;  // {6}
  std::string english_extra;   // {7}
  const bool air_or_automatic = note.value == -1;
  switch (note.kind) {
    case Kind::kUnknownKey:
      if (note.near.empty()) {
        kind = note.read_as_rule ? &says::kSettingsUnknownKeyAsRule : &says::kSettingsUnknownKey;
      } else {
        kind = note.read_as_rule ? &says::kSettingsUnknownKeyNearAsRule
                                 : &says::kSettingsUnknownKeyNear;
        japanese_extra = Joined(note.near, " か ");
        english_extra = Joined(note.near, " or ");
      }
      break;
    case Kind::kSpacedKey:
      kind = note.applied ? &says::kSettingsSpacedKey : &says::kSettingsSpacedKeyIgnored;
      break;
    case Kind::kNotANumber:
      kind = &says::kSettingsNotANumber;
      if (note.key == "Kion") {
        kind = &says::kSettingsKionNotANumber;
        japanese_extra = air_or_automatic ? "きおんセンサー" : "えきおんセンサー";
        english_extra = air_or_automatic ? "the air sensor" : "the liquid sensor";
      } else if (note.key == "Zidou") {
        kind = &says::kSettingsZidouNotANumber;
        japanese_extra =
            air_or_automatic ? "めもりをじどうでつける" : "めもりを Max と Min で決める";
        english_extra = air_or_automatic ? "the automatic scale" : "a fixed scale from Min to Max";
      }
      break;
    case Kind::kRuleWithoutMessage:
      kind = &says::kSettingsRuleWithoutMessage;
      break;
    case Kind::kMessageIsASetting:
      kind = &says::kSettingsMessageIsASetting;
      break;
    case Kind::kStrayText:
      kind = &says::kSettingsStrayText;
      break;
    case Kind::kFullWidth:
      kind = &says::kSettingsFullWidth;
      break;
    case Kind::kScaleBound:
      kind = &says::kSettingsScaleBound;
      break;
    case Kind::kScaleOrdered:
      kind =
          note.other_line != 0 ? &says::kSettingsScaleOrdered : &says::kSettingsScaleOrderedOneLine;
      japanese_extra = std::to_string(note.other_line);
      english_extra = machine::SjisToUtf8(note.other_text);
      break;
    case Kind::kColour:
      kind = &says::kSettingsColour;
      break;
    case Kind::kPort:
      kind = &says::kSettingsPort;
      break;
    case Kind::kFlagValue:
      kind = note.key == "Kion" ? &says::kSettingsKionOther : &says::kSettingsZidouOther;
      break;
    case Kind::kRuleThreshold:
      kind = &says::kSettingsRuleThreshold;
      value = Degrees(note.value);
      break;
    case Kind::kRuleTime:
      kind = &says::kSettingsRuleTime;
      break;
    case Kind::kRuleColour:
      kind = &says::kSettingsRuleColour;
      break;
    case Kind::kRuleOverLimit:
      kind = &says::kSettingsRuleOverLimit;
      break;
  }
  diagnostics.Tell(*kind,
                   {file.filename().string(), file.string(), std::to_string(note.line),
                    machine::SjisToUtf8(note.text), std::move(value), std::move(japanese_extra),
                    std::move(english_extra), std::to_string(note.other_value)});
}

void ReadSettings(State& state, machine::LinePrinter& printer, messages::Diagnostics& diagnostics,
                  const DataFolders& folders) {
  printer.PrintLine(Texts().setting_defaults);
  SetDefaultSettings(state);
  {
    ErrorTrap trap(state);
    if (std::optional<DataFileContent> file = ReadDataFile(
            trap, diagnostics, folders, {"ONDO.TXT", "settings", "using the defaults"})) {
      printer.PrintLine(Texts().reading_settings);
      const std::vector<SettingsNote> notes =
          ApplySettingsText(state, printer, std::move(file->bytes), trap);
      for (const SettingsNote& note : notes) {
        TellSettingsNote(diagnostics, note, file->path);
      }
    }
  }
  printer.PrintLine(Texts().settings_done);
}

}  // namespace core
