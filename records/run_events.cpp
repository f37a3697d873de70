// SPDX-License-Identifier: GPL-2.0-or-later
#include "records/run_events.h"

#include <cassert>
#include <cmath>
#include <cstdio>

namespace records {

// Turns recorded samples into rows and file lines and hands them to the observers synchronously,
// in list order. Sample has the clock build a row from the run's last row, then stores that row
// and the new count before sending kSample, so an observer calling Samples() there finds it
// counted. Reset and Continue restart the clock first, so the next row sets a new time origin.
std::string RunName(const LocalTime& t) {
  char name[56];
  std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d.csv", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return name;
}

std::string RunText(std::span<const RunRow> rows) {
  std::string text(kRunHeader);
  text += "\n";
  for (size_t i = 0; i < rows.size(); ++i) text += RunLine(static_cast<int>(i), rows[i]);
  return text;
}

RunRow RunClock::Row(platform::Nanos now, std::time_t time, int32_t hundredths,
                     const RunRow* last) {
  RunRow row;
  row.time = RowTimeOf(time);
  row.hundredths = hundredths;
  if (!origin_known_) {
    origin_ = now;
    origin_tenths_ = last == nullptr ? 0 : TenthsAfter(*last, time);
    origin_known_ = true;
  }
  const platform::Nanos tenth = 100 * platform::kNanosPerMilli;
  // Rounds to the nearest tenth: 1249 ms gives 12, 1250 ms gives 13. A clock reading before the
  // origin counts as 0.
  const int64_t since = now >= origin_ ? (now - origin_ + tenth / 2) / tenth : 0;
  // Compared by subtraction, so the sum is formed only when it fits under the limit.
  row.tenths = since > kRunMaxTenths - origin_tenths_ ? kRunMaxTenths : origin_tenths_ + since;
  if (last != nullptr && row.tenths < last->tenths) row.tenths = last->tenths;
  return row;
}

int64_t TenthsAfter(const RunRow& last, std::time_t time) {
  const std::time_t then = MomentOf(last.time);
  const int64_t passed = time > then ? static_cast<int64_t>(time - then) : 0;
  // Dividing the room left keeps passed * 10 from overflowing. From 125 tenths, 60 seconds later
  // gives 725.
  if (passed > (kRunMaxTenths - last.tenths) / 10) return kRunMaxTenths;
  return last.tenths + passed * 10;
}

void RunRecorder::Sample(int index, platform::Nanos now, std::time_t time, float hundredths) {
  assert(index == samples_);
  RunEvent event;
  event.index = index;
  event.row = clock_.Row(now, time, static_cast<int32_t>(std::nearbyint(hundredths)),
                         last_ ? &*last_ : nullptr);
  if (samples_ == 0) {
    event.kind = RunEvent::Kind::kStarted;
    Tell(event);
  }
  event.kind = RunEvent::Kind::kSample;
  event.line = RunLine(index, event.row);
  last_ = event.row;
  ++samples_;
  Tell(event);
}

void RunRecorder::Reset() {
  clock_.Restart();
  last_.reset();
  samples_ = 0;
  RunEvent event;
  event.kind = RunEvent::Kind::kReset;
  Tell(event);
}

void RunRecorder::Continue(std::vector<RunRow> rows, std::string same_file) {
  clock_.Restart();
  last_.reset();
  if (!rows.empty()) last_ = rows.back();
  samples_ = static_cast<int>(rows.size());
  RunEvent event;
  event.kind = RunEvent::Kind::kContinued;
  // A view of the local vector, so an observer must copy rows it wants to keep.
  event.rows = rows;
  event.same_file = std::move(same_file);
  Tell(event);
}

void RunRecorder::End() {
  RunEvent event;
  event.kind = RunEvent::Kind::kEnded;
  Tell(event);
}

void RunRecorder::Tell(const RunEvent& event) {
  for (RunObserver* observer : observers_) observer->OnRunEvent(event);
}

}  // namespace records
