// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/web/web_clock.h"

#include <emscripten.h>

#include <cmath>

namespace host {

platform::Nanos WebClock::Now() const {
  return static_cast<platform::Nanos>(emscripten_get_now() * platform::kNanosPerMilli);
}

void WebClock::SleepUntil(platform::Nanos t) {
  // The browser's timers count whole milliseconds: round up, so the wait never ends early.
  while (Now() < t) {
    const double left = static_cast<double>(t - Now()) / platform::kNanosPerMilli;
    emscripten_sleep(static_cast<unsigned>(std::ceil(left)));
  }
}

}  // namespace host
