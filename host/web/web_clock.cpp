// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/web/web_clock.h"

#include <emscripten.h>

#include <cmath>

namespace host {

namespace {

// clang-format off
// The page's timer (wake_timer.js), which keeps its time in a hidden tab too.
EM_JS(void, ondokei_sleep, (double millis), {
  Asyncify.handleSleep((wakeUp) => ondokeiPage.sleep(millis, wakeUp));
});
// clang-format on

}  // namespace

platform::Nanos WebClock::Now() const {
  return static_cast<platform::Nanos>(emscripten_get_now() * platform::kNanosPerMilli);
}

void WebClock::SleepUntil(platform::Nanos t) {
  // The browser's timers count whole milliseconds: round up, so the wait never ends early.
  while (Now() < t) {
    const double left = static_cast<double>(t - Now()) / platform::kNanosPerMilli;
    ondokei_sleep(std::ceil(left));
  }
}

}  // namespace host
