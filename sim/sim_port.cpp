// SPDX-License-Identifier: GPL-2.0-or-later
#include "sim/sim_port.h"

namespace sim {

// Plays the box inside the program's own process: Send hands a byte to the engine and queues the
// answers, and ReadByte and DropInput take them from the front. The delay is the same for each
// answer, so the queue stays in order of due time and looking at its front is enough. The unplug
// schedule is checked when Open, Send or ReadByte runs, so open_ can stay true until then.
SimPort::SimPort(platform::Clock& clock, Scenario scenario, const Faults& faults)
    : clock_(clock), start_(clock.Now()), engine_(std::move(scenario), faults), faults_(faults) {}

double SimPort::Seconds() const {
  return static_cast<double>(clock_.Now() - start_) / 1e9;
}

int SimPort::Open(const std::string& /*device*/) {
  // Set before the unplug check, so Reopen can try again after a first Open that failed.
  opened_before_ = true;
  open_ = false;
  answers_.clear();  // like a real open, which flushes the queues
  if (Unplugged()) return platform::kDeviceUnavailable;
  open_ = true;
  return 0;
}

int SimPort::Reopen() {
  if (!opened_before_) return platform::kChannelNotOpen;
  return Open("");
}

int SimPort::Send(uint8_t byte, platform::Nanos /*clear_to_send_wait*/) {
  if (!open_) return platform::kChannelNotOpen;
  if (Unplugged()) {
    open_ = false;
    return platform::kDeviceIoError;
  }
  const platform::Nanos due = clock_.Now() + faults_.delay;
  for (const uint8_t answer : engine_.Receive(byte, Seconds())) answers_.push_back({due, answer});
  return 0;
}

platform::ReadResult SimPort::ReadByte(platform::Nanos timeout) {
  if (!open_) return {.byte = std::nullopt, .error = platform::kChannelNotOpen};
  if (Unplugged()) {
    open_ = false;
    return {.byte = std::nullopt, .error = platform::kDeviceIoError};
  }
  const platform::Nanos deadline = clock_.Now() + timeout;
  // With a delay of 55 ms and a timeout of 50 ms, a read straight after the send gives up at 50
  // ms; with 45 ms it returns the byte at 45.
  if (answers_.empty() || answers_.front().due > deadline) {
    clock_.SleepUntil(deadline);
    return {};
  }
  const Pending next = answers_.front();
  answers_.pop_front();
  clock_.SleepUntil(next.due);
  return {.byte = next.byte, .error = 0};
}

bool SimPort::StaysQuiet(platform::Nanos time) {
  // A byte due exactly at the end of the span already counts as noise and leaves the answer to the
  // base class.
  if (open_ && (answers_.empty() || answers_.front().due > clock_.Now() + time)) return true;
  return SerialPort::StaysQuiet(time);
}

int SimPort::DropInput() {
  if (!open_) return 0;
  int dropped = 0;
  while (!answers_.empty() && answers_.front().due <= clock_.Now()) {
    answers_.pop_front();
    ++dropped;
  }
  return dropped;
}

}  // namespace sim
