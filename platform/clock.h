// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Time as the program sees it, in nanoseconds since an arbitrary start. The real clock is
// std::chrono::steady_clock; the virtual clock only moves when a test or a script moves it.

#include <cstdint>

namespace platform {

using Nanos = int64_t;
inline constexpr Nanos kNanosPerMilli = 1'000'000;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Nanos Now() const = 0;
  // Blocks (real clock) or jumps (virtual clock) until Now() >= t. Used by code that must
  // wait inside a handler, such as a serial read; the event loop waits through its front end.
  virtual void SleepUntil(Nanos t) = 0;
};

class SteadyClock : public Clock {
 public:
  SteadyClock() = default;
  // A steady clock that reads 0 now, as a virtual clock starts: a headless run on the real
  // clock counts its time from its start.
  struct StartingNow {};
  explicit SteadyClock(StartingNow);

  Nanos Now() const override;
  void SleepUntil(Nanos t) override;

 private:
  Nanos origin_ = 0;
};

class VirtualClock : public Clock {
 public:
  explicit VirtualClock(Nanos start = 0) : now_(start) {}
  Nanos Now() const override { return now_; }
  void SleepUntil(Nanos t) override {
    if (t > now_) now_ = t;
  }
  void Advance(Nanos d) { now_ += d; }
  void Set(Nanos t) { now_ = t; }

 private:
  Nanos now_;
};

}  // namespace platform
