#pragma once
// Runs kept on disk. A run is everything recorded from the start or a reset to the next
// reset or the end; its file, in the runs folder, is named after the local date and time of
// its first sample, YYYYMMDD-HHMMSS.csv (-2, -3, ... where the name is taken; a file is never
// overwritten), and is made at the first sample. ASCII, LF line ends, a header line, then
// one line a sample:
//
//   sample,time,seconds,celsius
//   0,2026-12-20T09:15:02,0.0,21.00
//
// the sample's index from 0; the local date and time it was recorded; the seconds since the
// run's first sample by the program's clock, one decimal (a pause shows as a gap); the
// temperature as recorded, two decimals.
//
// ParseRun reads such a file into typed rows, or names the row that is not a run's; the
// RunStore writes the current run, appending and flushing each sample as it is recorded.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/status.h"

namespace records {

inline constexpr std::string_view kRunHeader = "sample,time,seconds,celsius";
// A run holds at most this many samples: the slots of TempSeries.
inline constexpr int kRunMaxRows = 10001;

struct RunRow {
  std::time_t time = 0;    // local date and time, whole seconds
  int64_t tenths = 0;      // tenths of a second since the run's first sample
  int32_t hundredths = 0;  // hundredths of a degree Celsius
  friend bool operator==(const RunRow&, const RunRow&) = default;
};

// "2026-12-20T09:15:02" in local time; the empty text when the time cannot be shown.
std::string LocalTimeText(std::time_t time);
// One line of a run's file, with its LF.
std::string RunLine(int index, const RunRow& row);

struct RunParseResult {
  std::vector<RunRow> rows;  // empty when there is an error
  int error_row = 0;         // the file's row (the header is row 1) that is wrong, or 0
  platform::Status status;   // fails with "row 3: the time is not YYYY-MM-DDTHH:MM:SS: \"x\""
  bool ok() const { return status.ok(); }
};

// Reads the text of a run's file. Besides what RunLine writes, it takes a byte-order mark,
// CR LF line ends, and fewer decimals ("21", "21.5"), as a spreadsheet may save them. The
// sample numbers must count 0, 1, 2, ..., the seconds must not go back, and there must be
// one sample at least and kRunMaxRows at most.
RunParseResult ParseRun(std::string_view text);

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
  std::vector<RunRow> rows_;    // the whole run, the loaded rows included
  platform::Nanos origin_ = 0;  // the clock time of the run's first sample (0.0 seconds)
  bool origin_known_ = false;   // false until the run's first recorded sample sets origin_
  int fd_ = -1;
  std::filesystem::path path_;
  size_t saved_rows_ = 0;    // rows wholly in the file
  int64_t saved_bytes_ = 0;  // the file's length up to the last whole row
  bool header_saved_ = false;
  std::string error_;
};

}  // namespace records
