// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The real clock of the page: the browser's monotonic clock (performance.now). A wait
// hands the page back to the browser until it is over (ASYNCIFY), on the page's timer that
// keeps its time in a hidden tab too, so the page never blocks and never spins.

#include "platform/clock.h"

namespace host {

class WebClock : public platform::Clock {
 public:
  platform::Nanos Now() const override;
  void SleepUntil(platform::Nanos t) override;
};

}  // namespace host
