// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/shown_screen.h"

#include <algorithm>

namespace app {

std::optional<machine::InputEvent> ShownScreen::WaitEvent(platform::Nanos deadline) {
  if (share_ == nullptr) return front_end_.WaitEvent(deadline);
  for (;;) {
    // A window looks now and then whether someone joined; a headless run at every turn.
    platform::Nanos until = deadline;
    const platform::Nanos look = share_->Look(clock_.Now());
    if (front_end_.WantsEveryFrame()) until = std::min(deadline, look);
    std::optional<machine::InputEvent> event = front_end_.WaitEvent(until);
    if (event) {
      (void)share_->Look(clock_.Now());
      return event;
    }
    if (until >= deadline) {
      (void)share_->Look(clock_.Now());
      return std::nullopt;
    }
  }
}

void ShownScreen::Present(const machine::RgbFrame& frame) {
  machine::ChangedRows all;
  all.set();
  PresentChanged(frame, all);
}

void ShownScreen::PresentChanged(const machine::RgbFrame& frame,
                                 const machine::ChangedRows& changed) {
  // A front end that shows frames only on demand gets those alone, not the share's.
  const bool for_share = share_ != nullptr && share_->WantsFrames();
  if (front_end_.WantsEveryFrame() || !for_share) front_end_.PresentChanged(frame, changed);
  if (for_share) share_->FrameShown(frame, changed);
}

}  // namespace app
