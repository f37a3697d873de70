// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The headless state file: one JSON object with every shared variable under its own name,
// every control's visible properties as "FORM.CONTROL.PROP", the open modal box, the
// lines printed on the text screen, the virtual time, whether the program still runs, and
// the runs kept on disk.

#include <optional>
#include <string>
#include <vector>

#include "core/state.h"
#include "forms/runtime.h"
#include "machine/text_console.h"
#include "platform/clock.h"
#include "platform/status.h"

namespace records {

// What the host adds: "SaveError", why the current run cannot be saved (empty while all is
// well), and "RunFile", the current run's file (empty before its first sample or when runs
// are not kept).
// "HostMessages" are the teacher's messages shown since the start, oldest first (UTF-8);
// "HostMessagesShown" those that stand now, in the order the front ends draw them.
// "ShareAddress" is the class share's address (http://HOST:PORT/CODE), empty when the screen
// is not shared, and "ShareViewers" the number of pupils' browsers watching.
struct HostStatus {
  std::string save_error;
  std::string run_file;
  std::vector<std::string> host_messages;
  std::vector<std::string> host_messages_shown;
  std::string share_address;
  int share_viewers = 0;
};

std::string StateJson(const core::State& state, const forms::Runtime& runtime,
                      const machine::TextConsole& console, const platform::Clock& clock,
                      const HostStatus& host = {});

// Writes StateJson to `path`; a failure names the file.
platform::Status WriteStateFile(const std::string& path, const core::State& state,
                                const forms::Runtime& runtime, const machine::TextConsole& console,
                                const platform::Clock& clock, const HostStatus& host = {});

// The number under `key` in a state file's JSON (true and false as 1 and 0), or nothing
// when it has no number there.
std::optional<double> StateNumber(const std::string& json, const std::string& key);

}  // namespace records
