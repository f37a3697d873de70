// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/key_names.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

#include "machine/blanks.h"

namespace machine {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

constexpr std::array<std::pair<std::string_view, Key>, 15> kKeyNames = {{
    {"enter", Key::kEnter},
    {"tab", Key::kTab},
    {"space", Key::kSpace},
    {"esc", Key::kEscape},
    {"backspace", Key::kBackspace},
    {"delete", Key::kDelete},
    {"left", Key::kLeft},
    {"right", Key::kRight},
    {"up", Key::kUp},
    {"down", Key::kDown},
    {"home", Key::kHome},
    {"end", Key::kEnd},
    {"f9", Key::kF9},
    {"f11", Key::kF11},
    {"f12", Key::kF12},
}};

}  // namespace

std::optional<InputEvent> ParseKeyName(std::string_view name) {
  InputEvent ev;
  ev.kind = InputEvent::Kind::kKey;
  std::string rest = Lower(Trim(name));
  // Modifiers, in any order, each once at most.
  for (;;) {
    const size_t plus = rest.find('+');
    if (plus == std::string::npos || plus + 1 == rest.size()) break;
    const std::string mod = rest.substr(0, plus);
    bool* flag = mod == "shift"  ? &ev.shift
                 : mod == "alt"  ? &ev.alt
                 : mod == "ctrl" ? &ev.ctrl
                                 : nullptr;
    if (flag == nullptr || *flag) return std::nullopt;
    *flag = true;
    rest.erase(0, plus + 1);
  }
  if (rest == "escape") rest = "esc";
  for (const auto& [key_name, key] : kKeyNames) {
    if (rest == key_name) {
      ev.key = key;
      return ev;
    }
  }
  if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
    ev.key = Key::kCharacter;
    ev.ch = rest[0];
    return ev;
  }
  return std::nullopt;
}

}  // namespace machine
