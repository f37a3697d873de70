// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the program asks of a share of its screen (the class share): F9 switches it, the
// state file shows where it is and how many watch, and it sees every frame the program
// shows while it wants them. It is no front end: it only looks on.

#include <string>

#include "machine/front_end.h"
#include "machine/graphics_plane.h"
#include "platform/clock.h"

namespace machine {

class ScreenShare {
 public:
  virtual ~ScreenShare() = default;
  virtual void Toggle() = 0;
  // Where the pupils find it while shared, else empty; how many watch.
  virtual std::string Address() const = 0;
  virtual int Viewers() const = 0;

  // Whether it wants every frame now (while shared).
  virtual bool WantsFrames() const = 0;
  // A frame shown, of which the rows `changed` differ from the one before.
  virtual void FrameShown(const RgbFrame& frame, const ChangedRows& changed) = 0;
  // Called between two waits for input; returns when it wants to be called again at the
  // latest (kNoDeadline: only after the next input).
  virtual platform::Nanos Look(platform::Nanos now) = 0;
};

}  // namespace machine
