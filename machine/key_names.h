// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Keys by name, as scripts and the page name them: "Enter", "a", "Alt+Y", "shift+tab".

#include <optional>
#include <string_view>

#include "machine/input_event.h"

namespace machine {

// The key event for `name` (any case, modifiers in any order, each once), or nothing for
// an unknown name.
std::optional<InputEvent> ParseKeyName(std::string_view name);

}  // namespace machine
