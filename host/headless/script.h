// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The headless script: one command a line, read into typed commands before anything runs.
//
//   wait MS              advance the virtual clock by MS milliseconds (0 .. 10^12)
//   until KEY OP VALUE within MS
//                        wait as `wait` does until the state file's number KEY (true and
//                        false count as 1 and 0) compares with VALUE (OP one of >= <= ==
//                        != > <), at most MS milliseconds:
//                        on at once when it already holds, a script error when it has not
//                        held by then or the state has no number KEY
//   click FORM.CONTROL   e.g. "Pirun.Start", "Fsettei.Option3(1)", "MsgBox.Yes"
//   key NAME             Enter, Tab, Space, Esc, Backspace, Delete, Left, Right, Up, Down,
//                        Home, End, F11, F12, a letter or digit, with Shift+, Alt+ or
//                        Ctrl+ in front
//   type TEXT            everything after "type " up to the line end, as UTF-8
//   screenshot FILE      write the composited screen as a PNG
//   state FILE           write the state dump as JSON
//   drop FILE            what dropping FILE onto the window does
//
// A line whose first non-blank character is '#' is a comment; in every command but `type`
// a '#' after a blank starts a comment too (typed text may contain '#'). Blank lines are
// ignored, a line may end in CR LF, and command words are case-sensitive; key names are not.
//
// ParseScript is a pure function of the text: malformed input gives an error naming the
// line, never a crash.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/input_event.h"
#include "platform/status.h"

namespace host {

// How `until` compares the state's number with its value.
enum class Comparison { kAtLeast, kAtMost, kEqual, kNotEqual, kAbove, kBelow };

// ">=", "<=", "==", "!=", ">", "<".
std::string_view ComparisonText(Comparison comparison);
// Whether `number` OP `value` holds.
bool Compare(double number, Comparison comparison, double value);

struct ScriptCommand {
  enum class Kind { kWait, kUntil, kClick, kKey, kType, kScreenshot, kState, kDrop };
  Kind kind = Kind::kWait;
  int line = 0;             // 1-based line of the script
  int64_t millis = 0;       // kWait; kUntil: the limit
  std::string text;         // kClick: "FORM.CONTROL"; kType: the text; kUntil: the key;
                            // otherwise a file
  machine::InputEvent key;  // kKey: kind kKey with key, ch and the modifiers set
  Comparison comparison = Comparison::kAtLeast;  // kUntil
  double value = 0;                              // kUntil
  friend bool operator==(const ScriptCommand& a, const ScriptCommand& b) {
    return a.kind == b.kind && a.line == b.line && a.millis == b.millis && a.text == b.text &&
           a.key.key == b.key.key && a.key.ch == b.key.ch && a.key.shift == b.key.shift &&
           a.key.alt == b.key.alt && a.key.ctrl == b.key.ctrl && a.comparison == b.comparison &&
           a.value == b.value;
  }
};

// A number as the shortest text that reads back the same: "20", "-1.5".
std::string NumberText(double number);
// "SampleCount >= 20": the condition of an `until`.
std::string ConditionText(const ScriptCommand& until);

// The commands, or a failure naming the line in its `line` and its text: "line 3: unknown
// command 'jump'".
platform::Result<std::vector<ScriptCommand>> ParseScript(std::string_view text);

// The longest wait a script may ask for: about 31 years, far below any overflow.
inline constexpr int64_t kMaxScriptWaitMillis = 1'000'000'000'000;

}  // namespace host
