// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {

// Reads the monotonic steady clock in nanoseconds; SteadyClock subtracts its origin from this, so
// Now and SleepUntil share one time scale.
Nanos SinceEpoch() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

SteadyClock::SteadyClock(StartingNow) : origin_(SinceEpoch()) {}

Nanos SteadyClock::Now() const {
  return SinceEpoch() - origin_;
}

void SteadyClock::SleepUntil(Nanos t) {
  const Nanos now = Now();
  // Both times count from origin_, so their difference is a plain duration; a time already reached
  // returns at once.
  if (t > now) std::this_thread::sleep_for(std::chrono::nanoseconds(t - now));
}

}  // namespace platform
