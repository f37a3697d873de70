// SPDX-License-Identifier: GPL-2.0-or-later
#include "forms/timers.h"

#include <cassert>

namespace forms {

int64_t TicksForInterval(int64_t ms) {
  assert(ms > 0);
  // ms * 564 / 10000 to the nearest, ties to even; ms up to 1.6e16 cannot overflow.
  const int64_t scaled = ms * kTickDenominator;
  int64_t ticks = scaled / 10'000;
  const int64_t rest = scaled % 10'000;
  if (rest > 5'000 || (rest == 5'000 && ticks % 2 != 0)) ++ticks;
  return ticks < 1 ? 1 : ticks;
}

platform::Nanos TicksToNanos(int64_t ticks) {
  // Split so that ticks * 10^10 never overflows: (q * 564 + r) * 10^10 / 564.
  const int64_t q = ticks / kTickDenominator;
  const int64_t r = ticks % kTickDenominator;
  return q * kTickNumerator + r * kTickNumerator / kTickDenominator;
}

TimerSchedule::TimerSchedule(platform::Nanos start, int64_t ms)
    : start_(start), ticks_(TicksForInterval(ms)) {}

void TimerSchedule::SkipPast(platform::Nanos now) {
  if (NextDeadline() > now) return;
  // An estimate from the elapsed time, then exact steps; the estimate is off by at most one.
  const platform::Nanos elapsed = now - start_;
  const int64_t elapsed_ticks =
      static_cast<int64_t>(static_cast<__int128>(elapsed) * kTickDenominator / kTickNumerator);
  int64_t k = elapsed_ticks / ticks_;
  if (k < next_) k = next_;
  while (start_ + TicksToNanos(k * ticks_) <= now) ++k;
  next_ = k;
}

}  // namespace forms
