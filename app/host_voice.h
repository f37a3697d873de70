// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The host's voice: hears every message of the program's diagnostics, writes its English
// line to standard error and keeps the teacher's messages that stand
// (messages/host_messages.h says which are which). It alone decides what stands:
//   - a newer message about a subject takes the place of the one about it before;
//   - a note (kInform) fades kNoteNanos after it was told, on the program's clock; the
//     event loop wakes for NextDeadline() and calls Fade();
//   - a fault stands until its cause is withdrawn or the teacher dismisses it by its id;
//   - at most kStandingKept stand: a new message pushes out the oldest note, and only a new
//     fault, where no note stands, the oldest fault; a note never pushes out a fault.
// The front end is handed the finished list to draw on every change, in one order
// everywhere: the faults, newest first, then the notes, newest first. It also keeps the
// texts shown, for the state file's "HostMessages".

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "machine/front_end.h"
#include "messages/diagnostics.h"
#include "platform/clock.h"

namespace app {

class HostVoice final : public messages::Diagnostics {
 public:
  static constexpr platform::Nanos kNoteNanos = 6'000 * platform::kNanosPerMilli;
  static constexpr size_t kStandingKept = 12;

  // `front_end` and `clock` must outlive this.
  HostVoice(machine::FrontEnd& front_end, const platform::Clock& clock, std::FILE* log = stderr)
      : front_end_(front_end), clock_(clock), log_(log) {}

  void Tell(const messages::MessageKind& kind, std::vector<std::string> values) override;
  // Takes the standing message about `subject` away: its cause is gone.
  void Withdraw(messages::Subject subject);
  // Whether a fault about `subject` stands.
  bool FaultStands(messages::Subject subject) const;
  // The teacher clicked the message `id` away; nothing when it no longer stands.
  void Dismiss(uint64_t id);

  // When the next note fades, or machine::kNoDeadline.
  platform::Nanos NextDeadline() const;
  // Takes away the notes whose time has come by the clock's now.
  void Fade();

  // What stands now, in the order the front ends draw it.
  const std::vector<machine::OverlayItem>& Standing() const { return list_; }
  // Their texts, in that order (UTF-8).
  std::vector<std::string> StandingTexts() const;

  // The teacher's texts shown since the start, oldest first, as shown (UTF-8): the most
  // recent kShownKept of them.
  const std::deque<std::string>& Shown() const { return shown_; }
  static constexpr size_t kShownKept = 1000;

 private:
  struct Stands {
    uint64_t id;
    const messages::MessageKind* kind;
    std::string text;
    platform::Nanos fades_at;  // machine::kNoDeadline for a fault
  };
  // Makes room for one more of `tone`; false when it may not stand (a note among faults).
  bool MakeRoom(messages::Tone tone);
  // Hands the front end the list anew.
  void Update();

  machine::FrontEnd& front_end_;
  const platform::Clock& clock_;
  std::FILE* log_;
  std::vector<Stands> standing_;  // oldest first
  std::vector<machine::OverlayItem> list_;
  std::deque<std::string> shown_;
  uint64_t next_id_ = 1;
};

}  // namespace app
