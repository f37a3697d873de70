// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Keys by name, as scripts and the page name them: "Enter", "a", "Alt+Y", "shift+tab".

#include <array>
#include <optional>
#include <string_view>

#include "machine/input_event.h"

namespace machine {

// The keys with a name of their own (a letter or a digit is named by itself), written as
// the manual writes them; a name is read in any case. The build writes these names into
// the page's program_constants.js (tools/js_constants.cmake reads this table a row a line).
struct NamedKey {
  std::string_view name;
  Key key;
};
inline constexpr std::array<NamedKey, 15> kKeyNames = {{
    {"Enter", Key::kEnter},
    {"Tab", Key::kTab},
    {"Space", Key::kSpace},
    {"Esc", Key::kEscape},
    {"Backspace", Key::kBackspace},
    {"Delete", Key::kDelete},
    {"Left", Key::kLeft},
    {"Right", Key::kRight},
    {"Up", Key::kUp},
    {"Down", Key::kDown},
    {"Home", Key::kHome},
    {"End", Key::kEnd},
    {"F9", Key::kF9},
    {"F11", Key::kF11},
    {"F12", Key::kF12},
}};

// The key event for `name` (any case, modifiers in any order, each once), or nothing for
// an unknown name. "Escape" is read as "Esc".
std::optional<InputEvent> ParseKeyName(std::string_view name);

}  // namespace machine
