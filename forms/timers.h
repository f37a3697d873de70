// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Timer arithmetic. Timers count in ticks of 56.4 Hz, so one tick lasts 10^10 / 564 ns
// (about 17.73 ms). An interval of ms milliseconds becomes the nearest whole number of
// ticks, ms * 564 / 10000, a tie going to the even neighbour (as every rounding of this
// program does), and at least one tick: 200 ms is 11 ticks, 500 ms is 28.
//
// A running timer's deadlines are counted from its start: deadline k is
// start + k * ticks * 10^10 / 564 ns (k = 1, 2, ...), rounded down to whole nanoseconds and
// computed in integers, so they never drift however long the timer runs.

#include <cstdint>

#include "platform/clock.h"

namespace forms {

inline constexpr int64_t kTickNumerator = 10'000'000'000;  // one tick is 10^10 / 564 ns
inline constexpr int64_t kTickDenominator = 564;

// Pre: ms > 0.
int64_t TicksForInterval(int64_t ms);

// The time `ticks` ticks after the start, in ns from the start, rounded down. Exact for any
// tick count that fits in 63 bits.
platform::Nanos TicksToNanos(int64_t ticks);

// The schedule of one running timer.
class TimerSchedule {
 public:
  TimerSchedule() = default;
  // Starts at `start` with an interval of `ms` milliseconds. Pre: ms > 0.
  TimerSchedule(platform::Nanos start, int64_t ms);

  platform::Nanos NextDeadline() const { return start_ + TicksToNanos(next_ * ticks_); }
  // Moves the next deadline to the first one after `now`, skipping every deadline that has
  // passed (a late or blocked timer fires once, not once per missed deadline).
  void SkipPast(platform::Nanos now);

 private:
  platform::Nanos start_ = 0;
  int64_t ticks_ = 1;
  int64_t next_ = 1;  // the number k of the next deadline
};

}  // namespace forms
