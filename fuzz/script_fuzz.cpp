// SPDX-License-Identifier: GPL-2.0-or-later
// The headless script parser on arbitrary text: either typed commands that respect the
// documented forms, or an error naming a line, in printable ASCII.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "host/headless/script.h"
#include "machine/key_names.h"

namespace {

// Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where it is
// unsigned they fail the second. A line end fails too, so an error that passes is a single line.
bool IsPrintableAscii(std::string_view text) {
  for (const char c : text) {
    if (c < 0x20 || c > 0x7e) return false;
  }
  return true;
}

// A carriage return is not looked for, so a text holding one still passes.
bool HasBlankOrLineEnd(std::string_view text) {
  return text.find_first_of(" \t\n") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const platform::Result<std::vector<host::ScriptCommand>> result = host::ParseScript(text);

  // Starts at one because a text without a line end is still one line: "a\nb" gives 2, and so does
  // "a\n", whose last line is empty.
  std::size_t line_count = 1;
  for (const char c : text) line_count += c == '\n';

  if (!result.ok()) {
    const int line = result.status().line;
    // The sign is tested first, since a negative line cast to size_t would become huge.
    FUZZ_CHECK(line >= 1 && static_cast<std::size_t>(line) <= line_count);
    FUZZ_CHECK(result.error().starts_with("line " + std::to_string(line) + ": "));
    FUZZ_CHECK(IsPrintableAscii(result.error()));
    return 0;
  }
  int previous_line = 0;
  for (const host::ScriptCommand& command : *result) {
    // Strictly greater means at most one command per line, in script order; starting from 0 it
    // also proves the line is at least 1 before the cast below.
    FUZZ_CHECK(command.line > previous_line);
    FUZZ_CHECK(static_cast<std::size_t>(command.line) <= line_count);
    previous_line = command.line;
    using Kind = host::ScriptCommand::Kind;
    switch (command.kind) {
      case Kind::kWait:
        FUZZ_CHECK(command.millis >= 0 && command.millis <= host::kMaxScriptWaitMillis);
        break;
      case Kind::kUntil:
        // A key without blanks, a finite value, a limit in range; the condition reads back
        // as the words the error would show.
        FUZZ_CHECK(command.millis >= 0 && command.millis <= host::kMaxScriptWaitMillis);
        FUZZ_CHECK(!command.text.empty() && !HasBlankOrLineEnd(command.text));
        FUZZ_CHECK(std::isfinite(command.value));
        // The added blank makes the whole key match: a condition on "AB" does not pass for the key
        // "A".
        FUZZ_CHECK(host::ConditionText(command).starts_with(command.text + " "));
        break;
      case Kind::kClick: {
        const std::size_t dot = command.text.find('.');
        // In "Form1.Option3(1)" the dot is at 5, with text on both sides. HeadlessFrontEnd::Click
        // cuts at the first dot, so a second one would end up in the control name.
        FUZZ_CHECK(dot != std::string::npos && dot > 0 && dot + 1 < command.text.size());
        FUZZ_CHECK(command.text.find('.', dot + 1) == std::string::npos);
        FUZZ_CHECK(!HasBlankOrLineEnd(command.text));
        break;
      }
      case Kind::kKey:
        FUZZ_CHECK(command.key.kind == machine::InputEvent::Kind::kKey);
        FUZZ_CHECK(command.key.key != machine::Key::kNone);
        if (command.key.key == machine::Key::kCharacter) {
          const char c = command.key.ch;
          // Capitals are refused here, so a letter has one form in a parsed command.
          FUZZ_CHECK((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
        }
        break;
      case Kind::kType:
        FUZZ_CHECK(!command.text.empty());
        FUZZ_CHECK(command.text.find('\n') == std::string::npos);
        break;
      case Kind::kScreenshot:
      case Kind::kState:
      case Kind::kDrop:
        FUZZ_CHECK(!command.text.empty());
        FUZZ_CHECK(command.text.find('\n') == std::string::npos);
        break;
    }
  }

  // A key name is read the same whatever its case.
  const std::string_view name = text.substr(0, 32);
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  const auto as_given = machine::ParseKeyName(name);
  const auto upper_cased = machine::ParseKeyName(upper);
  // Both must agree on having a value before upper_cased is dereferenced below.
  FUZZ_CHECK(as_given.has_value() == upper_cased.has_value());
  if (as_given) {
    FUZZ_CHECK(as_given->key == upper_cased->key && as_given->ch == upper_cased->ch);
    FUZZ_CHECK(as_given->shift == upper_cased->shift && as_given->alt == upper_cased->alt &&
               as_given->ctrl == upper_cased->ctrl);
  }
  return 0;
}
