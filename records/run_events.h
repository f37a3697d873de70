// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What happens to the run being recorded, told once to everyone who follows it: the run
// store that writes its file, the class share that offers it to the pupils, the page that
// keeps it in the browser. A recorded sample is one event carrying its row as the run's
// file holds it (index, local time, tenths of a second since the run's first sample,
// hundredths of a degree) and that row's line of the file; so no follower reads the
// program's state back or looks at a file to find what is new.
//
// The events of a run, in order:
//   kStarted    the first sample of a new run is coming (after the program's start or a
//               reset); `row` is that sample's
//   kContinued  a kept run was opened: `rows` are its rows, the next sample goes on after
//               them (its index is rows.size(), its seconds on from the last row's)
//   kSample     sample `index` was recorded: `row`, `line`
//   kReset      the run was erased: the next sample starts a new one
//   kEnded      the program ends

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "records/run_file.h"

namespace records {

struct RunEvent {
  enum class Kind { kStarted, kContinued, kSample, kReset, kEnded };
  Kind kind = Kind::kSample;
  int index = 0;                 // kSample: the sample's index from 0; kStarted: 0
  RunRow row;                    // kSample and kStarted
  std::string line;              // kSample: RunLine(index, row), with its LF
  std::span<const RunRow> rows;  // kContinued: the kept run's rows, for the call only
  // kContinued: the kept run's own file, to go on in where it holds the rows as the store
  // writes them (the run recorded when the program last ended); empty: a new file.
  std::string same_file;
};

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  virtual void OnRunEvent(const RunEvent& event) = 0;
};

// "20261220-091502.csv": the name a run's file takes from the local time of its first
// sample, where that name is free.
std::string RunName(const LocalTime& first);

// The file's header line and every row's line: the whole text of a run's file.
std::string RunText(std::span<const RunRow> rows);

// The tenths of a second of the first sample recorded at local time `time` after the row
// `last` of a loaded run: on from its tenths by the time that passed since it, never back,
// and never beyond kRunMaxTenths.
int64_t TenthsAfter(const RunRow& last, std::time_t time);

// The seconds of a run's rows: tenths of a second since the run's first sample by the
// program's clock. The first sample after a kept run goes on from its last row by the
// local time that passed since that row, never back; a row's seconds never go below the
// row before, nor beyond kRunMaxTenths.
class RunClock {
 public:
  // The row of a sample recorded at `now` on the program's clock and local time `time`,
  // after `last`, the run's last row (none for its first sample).
  RunRow Row(platform::Nanos now, std::time_t time, int32_t hundredths, const RunRow* last);
  // The next row begins the run's time anew (a new run, or one that goes on from a kept run).
  void Restart() { origin_known_ = false; }

 private:
  platform::Nanos origin_ = 0;  // the clock time of the run's first recorded sample
  int64_t origin_tenths_ = 0;   // and its tenths: 0, or on from a kept run's
  bool origin_known_ = false;
};

// Makes the rows of the run being recorded and tells each of its observers, in the order
// given, of every event.
class RunRecorder {
 public:
  // The observers must outlive this.
  explicit RunRecorder(std::vector<RunObserver*> observers) : observers_(std::move(observers)) {}

  // Sample `index` was recorded at `now` on the program's clock, at local time `time`, as
  // `hundredths` of a degree (rounded to the nearest). Pre: index == Samples().
  void Sample(int index, platform::Nanos now, std::time_t time, float hundredths);
  void Reset();
  // A kept run goes on: in `same_file` where that is the run's own file, else in a new one.
  void Continue(std::vector<RunRow> rows, std::string same_file = {});
  void End();
  // The samples of the current run, the kept run's rows included.
  int Samples() const { return samples_; }

 private:
  void Tell(const RunEvent& event);

  std::vector<RunObserver*> observers_;
  RunClock clock_;
  std::optional<RunRow> last_;  // the run's last row
  int samples_ = 0;
};

}  // namespace records
