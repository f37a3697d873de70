// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Runs kept on disk. A run is everything recorded from the start or a reset to the next
// reset or the end; its file (run_file.h), in the runs folder, is named after the local date
// and time of its first sample, YYYYMMDD-HHMMSS.csv (-2, -3, ... where the name is taken; a
// file is never overwritten), and is made at the first sample. The RunStore writes the
// current run, appending each sample as it is recorded; the disk syncs it on a thread of
// its own, so that a slow disk holds up no sample.

#include <time.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "messages/diagnostics.h"
#include "platform/clock.h"
#include "platform/status.h"
#include "platform/unique_fd.h"
#include "records/disk_syncer.h"
#include "records/run_events.h"
#include "records/run_file.h"

namespace records {

// The default runs folder: $XDG_DATA_HOME/ondokei/runs when that is an absolute path, else
// $HOME/.local/share/ondokei/runs; nothing without either.
std::optional<std::filesystem::path> DefaultRunsFolder(const char* xdg_data_home, const char* home);

// Keeps the current run in its file. The runs folder is made (with its parents) at the
// first sample of the program's run and opened once; its files are made and removed
// through it, never by a path, and a file is removed only when it is the one that was made
// and it never got a whole line.
//
// Every failure (no space, no permission, the folder gone) is said once, when it first
// happens, and again when saving works once more; the run goes on in memory meanwhile, and
// each later sample tries again. A folder that is no longer at its path (removed, an
// unplugged stick, swapped for another) is looked for again at each later sample, by its
// path, never made anew; once it is there, the whole run goes into a new file in it. A file
// changed behind the store's back (cut short, written over even in the same length, replaced,
// removed) is left alone, and the whole run goes on in a new file. A write that fails part
// way leaves no part of a row behind: it is cut off at once, or before anything else is
// written, and at the end of the run. A sync that fails is said as a failure to save, until
// a later one works; a sync slower than a second is said once (the disk is slow), and the
// program's thread never waits for one: the store is synced once more when it ends.
//
// In the program the store follows the run's events (run_events.h); Record, EndRun and
// ContinueRun do the same by themselves.
class RunStore final : public RunObserver {
 public:
  // An empty `folder` keeps nothing.
  RunStore(std::filesystem::path folder, messages::Diagnostics& diagnostics);
  ~RunStore() override;
  RunStore(const RunStore&) = delete;
  RunStore& operator=(const RunStore&) = delete;

  // Sample `index` was recorded at `now` on the program's clock, at local time `time`.
  // Pre: index is the number of samples of the run so far.
  void Record(int index, platform::Nanos now, std::time_t time, int32_t hundredths);
  // The run has ended (a reset): the next sample begins a new run in a new file.
  void EndRun();
  // A kept run was loaded: the current run ends, and the next sample continues `rows` in a
  // new file that begins with them. Its seconds go on from the last row's by the local time
  // that passed since it.
  void ContinueRun(std::vector<RunRow> rows);
  // As ContinueRun, but where `file` is a file of the runs folder that holds `rows` exactly
  // as this store writes them, the next sample is appended to it instead of a new file
  // (the run goes on where it was, after the program was started again). True when it is.
  bool ContinueInFile(std::vector<RunRow> rows, const std::filesystem::path& file);

  // A sample's row is appended, a reset ends the run, a kept run is continued.
  void OnRunEvent(const RunEvent& event) override;

  // The current failure to save, in a few words, or the empty text.
  const std::string& Error() const { return error_; }
  // The file of the current run, or the empty path before its first sample.
  const std::filesystem::path& File() const { return path_; }
  // How many files the store has made: each new one (a new run, or the whole run anew in
  // another file, perhaps under the name of one removed) counts one more.
  uint64_t FilesMade() const { return files_made_; }
  // The whole current run, the loaded rows included: what its file holds once saved.
  const std::vector<RunRow>& Rows() const { return rows_; }
  bool Keeping() const { return !folder_.empty(); }
  const std::filesystem::path& Folder() const { return folder_; }
  // The samples of the current run that no file holds: those recorded since the run began
  // or was loaded that are not in its file (all of them when nothing is kept).
  int UnsavedSamples() const;

 private:
  void Append(const RunRow& row);
  // Writes the rows not yet in the file, making the folder's handle and the file first where
  // there are none.
  void Save();
  // The handle of the runs folder, opened by its path where there is none or the folder at
  // the path is no longer the one opened.
  platform::Status FindFolder();
  platform::Status OpenNewFile();
  // Whether the open file is still what was written into it, and at its name: its length,
  // and its change time, or where that moved, what it holds.
  bool FileAsWritten();
  bool HoldsWhatWasWritten() const;
  void NoteWritten();  // the file's change time after the store's own write
  bool CutPartOfARow();
  void CloseFile();
  void SetError(std::string error);
  // Asks for the open file to be synced; the error number where it cannot be.
  int AskForSync();

  std::filesystem::path folder_;
  messages::Diagnostics& diagnostics_;
  std::vector<RunRow> rows_;      // the whole run, the loaded rows included
  size_t loaded_rows_ = 0;        // the first rows_, from a file that holds them
  RunClock clock_;                // the seconds of the rows Record makes
  bool folder_made_ = false;      // the first sample made the folder, or tried to
  bool folder_was_link_ = false;  // the path named a symbolic link when first opened
  platform::UniqueFd folder_fd_;
  platform::UniqueFd file_fd_;
  std::string name_;            // the file's name in the folder
  std::filesystem::path path_;  // and its path, for messages and the state file
  uint64_t files_made_ = 0;
  size_t saved_rows_ = 0;      // rows wholly in the file
  int64_t saved_bytes_ = 0;    // the file's length up to the last whole row
  int64_t written_bytes_ = 0;  // its length as written, with a part of a row that failed
  timespec written_ctime_{};   // its change time after the store last wrote it
  std::string error_;
  std::filesystem::path changed_file_;  // a file found changed, until the new one is said
  bool said_slow_ = false;              // the disk was said to be slow
  DiskSyncer::File sync_file_;          // the open file's own handle for the syncer
  DiskSyncer syncer_;                   // last: ended, with its last sync, before the rest
};

}  // namespace records
