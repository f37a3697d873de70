// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/key_names.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "machine/blanks.h"

namespace machine {

namespace {

// Turns a written key name into a key event. The text is trimmed and lower-cased, then modifier
// prefixes are cut off its front and set flags in the event. What is left must be a table name or
// a single letter or digit, else nothing is returned.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// `name` in any case is `lower`, a name in lower case.
bool IsNamed(std::string_view lower, std::string_view name) {
  return std::equal(lower.begin(), lower.end(), name.begin(), name.end(), [](char l, char n) {
    return l == std::tolower(static_cast<unsigned char>(n));
  });
}

}  // namespace

std::optional<InputEvent> ParseKeyName(std::string_view name) {
  InputEvent ev;
  ev.kind = InputEvent::Kind::kKey;
  std::string rest = Lower(Trim(name));
  // Modifiers, in any order, each once at most.
  for (;;) {
    const size_t plus = rest.find('+');
    // A plus at the very end is no separator: "shift+" stays whole and then matches no key.
    if (plus == std::string::npos || plus + 1 == rest.size()) break;
    const std::string mod = rest.substr(0, plus);
    bool* flag = mod == "shift"  ? &ev.shift
                 : mod == "alt"  ? &ev.alt
                 : mod == "ctrl" ? &ev.ctrl
                                 : nullptr;
    // An empty prefix, as in "+a", fails here like an unknown or repeated one.
    if (flag == nullptr || *flag) return std::nullopt;
    *flag = true;
    rest.erase(0, plus + 1);
  }
  if (rest == "escape") rest = "esc";
  for (const auto& [key_name, key] : kKeyNames) {
    if (IsNamed(rest, key_name)) {
      ev.key = key;
      return ev;
    }
  }
  // Testing the size first keeps an empty name from reaching rest[0].
  if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
    ev.key = Key::kCharacter;
    ev.ch = rest[0];
    return ev;
  }
  return std::nullopt;
}

}  // namespace machine
