// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/headless/script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <utility>

#include "machine/blanks.h"
#include "machine/key_names.h"
#include "platform/decimal.h"

namespace host {

namespace {

using machine::IsBlank;
using machine::Trim;

// Cuts a trailing comment: a '#' at the start or after a blank.
std::string_view StripComment(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    // A '#' inside a word stays: "state a#b" keeps the name "a#b", while "state a #b" is cut to
    // "a" and a blank, which the caller trims.
    if (s[i] == '#' && (i == 0 || IsBlank(s[i - 1]))) return s.substr(0, i);
  }
  return s;
}

// Printable ASCII only, so that an error message never carries broken bytes.
std::string Quoted(std::string_view s) {
  std::string out = "'";
  for (char c : s.substr(0, 40)) {
    const auto b = static_cast<unsigned char>(c);
    out += (b >= 0x20 && b < 0x7F) ? c : '?';
  }
  if (s.size() > 40) out += "...";
  return out + "'";
}

// Digits only, so a sign, a blank or a decimal point is refused; `out` is written only on success.
bool ParseMillis(std::string_view s, int64_t& out) {
  if (s.empty()) return false;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // Checked after each digit, so `v` is at most 10^12 before the next multiplication and cannot
    // overflow, however many digits follow.
    if (v > kMaxScriptWaitMillis) return false;
  }
  out = v;
  return true;
}

// FORM.CONTROL: both parts non-empty, no blanks; the control may carry "(index)".
bool IsControlPath(std::string_view s) {
  // Only the shape is checked here. The search after the first dot at the end refuses a second
  // one, so "A.B.C" is no path.
  const size_t dot = s.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == s.size()) return false;
  for (char c : s) {
    if (IsBlank(c)) return false;
  }
  return s.find('.', dot + 1) == std::string_view::npos;
}

// Read both ways: ParseUntil looks up the text, ComparisonText the value. Texts are compared
// whole, so ">" cannot match the start of ">=".
constexpr std::array<std::pair<std::string_view, Comparison>, 6> kComparisons = {{
    {">=", Comparison::kAtLeast},
    {"<=", Comparison::kAtMost},
    {"==", Comparison::kEqual},
    {"!=", Comparison::kNotEqual},
    {">", Comparison::kAbove},
    {"<", Comparison::kBelow},
}};

// The words of `s` between blanks.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    const size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    // Trailing blanks leave `start` at the end of `s`, and the test keeps an empty word out. The
    // words are views into `s`, which must outlive them.
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// A finite decimal number, all of `s`: "20", "-1.5", "2.5e3".
bool ParseNumber(std::string_view s, double& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  const auto [at, error] = platform::ReadDecimal(s.data(), end, out);
  // The whole text must be used up: in "20ms" the reading ends before "ms", so `at` is not `end`
  // and the word is refused.
  return error == std::errc() && at == end && std::isfinite(out);
}

// `until KEY OP VALUE within MS` into `cmd`, or the reason it is not one.
std::string ParseUntil(std::string_view arg, ScriptCommand& cmd) {
  const std::vector<std::string_view> words = Words(arg);
  // The operator needs blanks around it: "Count>=20 within 500" is three words, not five, and is
  // refused.
  if (words.size() != 5 || words[3] != "within") {
    return "until needs KEY OP VALUE within MS, not " + Quoted(arg);
  }
  // `cmd` is filled as the words are checked, so after an error it is half set; ParseScript then
  // returns without storing it.
  cmd.text = std::string(words[0]);
  const auto* const op = std::find_if(kComparisons.begin(), kComparisons.end(),
                                      [&](const auto& c) { return c.first == words[1]; });
  if (op == kComparisons.end()) {
    return "until compares with >=, <=, ==, !=, > or <, not " + Quoted(words[1]);
  }
  cmd.comparison = op->second;
  if (!ParseNumber(words[2], cmd.value)) {
    return "until needs a number to compare with, not " + Quoted(words[2]);
  }
  if (!ParseMillis(words[4], cmd.millis)) {
    return "until needs a whole number of milliseconds after within, not " + Quoted(words[4]);
  }
  return "";
}

}  // namespace

std::string_view ComparisonText(Comparison comparison) {
  for (const auto& [text, c] : kComparisons) {
    if (c == comparison) return text;
  }
  return "?";
}

bool Compare(double number, Comparison comparison, double value) {
  switch (comparison) {
    case Comparison::kAtLeast:
      return number >= value;
    case Comparison::kAtMost:
      return number <= value;
    case Comparison::kEqual:
      // Exact, with no tolerance: a sum such as 0.1 + 0.2 does not equal 0.3 here.
      return number == value;
    case Comparison::kNotEqual:
      return number != value;
    case Comparison::kAbove:
      return number > value;
    case Comparison::kBelow:
      return number < value;
  }
  return false;
}

std::string NumberText(double number) {
  return platform::ShortestDecimal(number);
}

std::string ConditionText(const ScriptCommand& until) {
  return until.text + " " + std::string(ComparisonText(until.comparison)) + " " +
         NumberText(until.value);
}

platform::Result<std::vector<ScriptCommand>> ParseScript(std::string_view text) {
  std::vector<ScriptCommand> commands;
  int line_number = 0;
  // Holds `line_number` by reference, so each failure carries the line being read when it is
  // called.
  auto fail = [&](std::string message) {
    return platform::Status::FailureAt(
        line_number, "line " + std::to_string(line_number) + ": " + std::move(message));
  };
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    // After a last line without '\n' this is one past the size, which ends the loop; a final '\n'
    // adds no empty line.
    pos = end + 1;
    // Counted before blank and comment lines are skipped, so the numbers match those in an editor.
    ++line_number;
    // Done before the words are cut, or the '\r' of a CR LF line would become part of a typed
    // text.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

    std::string_view line = raw;
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;

    size_t word_end = 0;
    while (word_end < line.size() && !IsBlank(line[word_end])) ++word_end;
    const std::string_view word = line.substr(0, word_end);
    ScriptCommand cmd;
    cmd.line = line_number;

    // Handled before StripComment and Trim, which would drop a '#' after a blank and the outer
    // blanks of the text.
    if (word == "type") {
      // The text is everything after the one blank that follows the word, kept as it is.
      cmd.kind = ScriptCommand::Kind::kType;
      // Skips exactly one blank: "type", two blanks and "a" types a blank and "a". With "type "
      // the substr starts at the line's end and gives an empty text.
      if (word_end < line.size()) cmd.text = std::string(line.substr(word_end + 1));
      if (cmd.text.empty()) return fail("type needs a text");
      commands.push_back(std::move(cmd));
      continue;
    }

    // The cut starts at the blank after the word, so in "wait #x" the '#' follows a blank and the
    // argument is empty.
    const std::string_view arg = Trim(StripComment(line.substr(word_end)));
    if (word == "wait") {
      cmd.kind = ScriptCommand::Kind::kWait;
      if (!ParseMillis(arg, cmd.millis)) {
        return fail("wait needs a whole number of milliseconds, not " + Quoted(arg));
      }
    } else if (word == "until") {
      cmd.kind = ScriptCommand::Kind::kUntil;
      const std::string error = ParseUntil(arg, cmd);
      if (!error.empty()) return fail(error);
    } else if (word == "click") {
      cmd.kind = ScriptCommand::Kind::kClick;
      if (!IsControlPath(arg)) return fail("click needs FORM.CONTROL, not " + Quoted(arg));
      cmd.text = std::string(arg);
    } else if (word == "key") {
      cmd.kind = ScriptCommand::Kind::kKey;
      const auto key = machine::ParseKeyName(arg);
      if (!key) return fail("unknown key " + Quoted(arg));
      cmd.key = *key;
    } else if (word == "screenshot" || word == "state" || word == "drop") {
      cmd.kind = word == "state"  ? ScriptCommand::Kind::kState
                 : word == "drop" ? ScriptCommand::Kind::kDrop
                                  : ScriptCommand::Kind::kScreenshot;
      if (arg.empty()) return fail(std::string(word) + " needs a file name");
      // The whole argument is the name, so it may hold blanks: "state my file.json" names one
      // file.
      cmd.text = std::string(arg);
    } else {
      return fail("unknown command " + Quoted(word));
    }
    commands.push_back(std::move(cmd));
  }
  // Reached only when every line was read; the first bad line returns a failure instead, without
  // the commands before it.
  return commands;
}

}  // namespace host
