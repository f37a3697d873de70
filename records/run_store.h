#pragma once
// Runs kept on disk. A run is everything recorded from the start or a reset to the next
// reset or the end; its file (run_file.h), in the runs folder, is named after the local date
// and time of its first sample, YYYYMMDD-HHMMSS.csv (-2, -3, ... where the name is taken; a
// file is never overwritten), and is made at the first sample. The RunStore writes the
// current run, appending and flushing each sample as it is recorded.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/status.h"
#include "records/run_file.h"

namespace records {

// The tenths of a second of the first sample recorded at local time `time` after the row
// `last` of a loaded run: on from its tenths by the time that passed since it, never back,
// and never beyond kRunMaxTenths.
int64_t TenthsAfter(const RunRow& last, std::time_t time);

// The default runs folder: $XDG_DATA_HOME/ondokei/runs when that is an absolute path, else
// $HOME/.local/share/ondokei/runs; nothing without either.
std::optional<std::filesystem::path> DefaultRunsFolder(const char* xdg_data_home, const char* home);

// Keeps the current run in its file. Every failure (no space, no permission, the folder or
// the file gone) is said once, when it first happens, and again when saving works once
// more; the run goes on in memory meanwhile, and each later sample tries again: a file that
// was removed is made anew with the whole run.
class RunStore {
 public:
  // An empty `folder` keeps nothing. The folder is made, with its parents, when needed.
  RunStore(std::filesystem::path folder, platform::Diagnostics& diagnostics);
  ~RunStore();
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

  // The current failure to save, in a few words, or the empty text.
  const std::string& Error() const { return error_; }
  // The file of the current run, or the empty path before its first sample.
  const std::filesystem::path& File() const { return path_; }
  bool Keeping() const { return !folder_.empty(); }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  // Writes the rows not yet in the file, making the file first where there is none.
  void Save();
  platform::Status OpenNewFile();
  void CloseFile();
  void SetError(std::string error);

  std::filesystem::path folder_;
  platform::Diagnostics& diagnostics_;
  std::vector<RunRow> rows_;  // the whole run, the loaded rows included
  // The clock time of the run's first recorded sample, and its tenths of a second (0, or
  // on from a loaded run's); unknown until that sample.
  platform::Nanos origin_ = 0;
  int64_t origin_tenths_ = 0;
  bool origin_known_ = false;
  int fd_ = -1;
  std::filesystem::path path_;
  size_t saved_rows_ = 0;    // rows wholly in the file
  int64_t saved_bytes_ = 0;  // the file's length up to the last whole row
  bool header_saved_ = false;
  std::string error_;
};

}  // namespace records
