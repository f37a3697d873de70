#pragma once
// The headless state file: one JSON object with every shared variable under its own name,
// every control's visible properties as "FORM.CONTROL.PROP", the open modal box, the
// lines printed on the text screen, the virtual time and whether the program still runs.

#include <string>

#include "core/state.h"
#include "forms/runtime.h"
#include "platform/clock.h"
#include "platform/status.h"
#include "platform/text_console.h"

namespace host {

std::string StateJson(const core::State& state, const forms::Runtime& runtime,
                      const platform::TextConsole& console, const platform::Clock& clock);

// Writes StateJson to `path`; a failure names the file.
platform::Status WriteStateFile(const std::string& path, const core::State& state,
                                const forms::Runtime& runtime, const platform::TextConsole& console,
                                const platform::Clock& clock);

}  // namespace host
