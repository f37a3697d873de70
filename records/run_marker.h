// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The run being kept, noted in the runs folder, so that a program that ended without its
// quit (a crash, a power cut) finds the run at its next start and goes on with it. The note
// is a file `.recording` in the runs folder holding the run's file name; it is there from
// the run's first saved sample until the run is reset, another run is opened, or the
// program ends by its quit.

#include <filesystem>
#include <optional>
#include <string>

#include "records/run_events.h"
#include "records/run_store.h"

namespace records {

inline constexpr const char* kRecordingNote = ".recording";

class RunMarker final : public RunObserver {
 public:
  // `store` must outlive this, and see each event before it.
  explicit RunMarker(const RunStore& store) : store_(store) {}

  void OnRunEvent(const RunEvent& event) override;

  // The file of the run that was being kept when a program with `folder` last ended without
  // its quit: a plain file of the folder, or nothing.
  static std::optional<std::filesystem::path> Interrupted(const std::filesystem::path& folder);

 private:
  // Notes `name` (none: takes the note away).
  void Note(const std::string& name);

  const RunStore& store_;
  std::string noted_;  // the file name the note holds, or empty
};

}  // namespace records
