// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The front end as the program's runtime sees it: the one that shows the picture, with the
// class share (where there is one) looking on. Frames go to both; between two inputs the
// share looks whether its viewers changed.

#include "machine/front_end.h"
#include "machine/screen_share.h"
#include "platform/clock.h"

namespace app {

class ShownScreen final : public machine::FrontEnd {
 public:
  // `share` may be null (the page has none). Both outlive this.
  ShownScreen(machine::FrontEnd& front_end, machine::ScreenShare* share, platform::Clock& clock)
      : front_end_(front_end), share_(share), clock_(clock) {}

  std::optional<machine::InputEvent> WaitEvent(platform::Nanos deadline) override;
  void Present(const machine::RgbFrame& frame) override;
  void PresentChanged(const machine::RgbFrame& frame, const machine::ChangedRows& changed) override;
  void ShowOverlay(machine::OverlayOwner owner,
                   const std::vector<machine::OverlayItem>& items) override {
    front_end_.ShowOverlay(owner, items);
  }
  bool WantsEveryFrame() const override {
    return front_end_.WantsEveryFrame() || (share_ != nullptr && share_->WantsFrames());
  }
  platform::Status ToggleFullScreen() override { return front_end_.ToggleFullScreen(); }

 private:
  machine::FrontEnd& front_end_;
  machine::ScreenShare* share_;
  platform::Clock& clock_;
};

}  // namespace app
