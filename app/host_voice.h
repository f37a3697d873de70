// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The host's voice: hears every message of the program's diagnostics, writes its English
// line to standard error and shows a teacher's message on the front end's message band
// (platform/host_messages.h says which are which). It keeps the messages shown, for the
// state file's "HostMessages".

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "machine/front_end.h"
#include "platform/diagnostics.h"

namespace app {

class HostVoice final : public platform::Diagnostics {
 public:
  // `front_end` must outlive this.
  explicit HostVoice(machine::FrontEnd& front_end, std::FILE* log = stderr)
      : front_end_(front_end), log_(log) {}

  void Tell(const platform::MessageKind& kind, std::vector<std::string> values) override;
  // Takes the standing message about `subject` off the band: its cause is gone.
  void Withdraw(platform::Subject subject);
  // Whether a fault about `subject` stands on the band.
  bool FaultStands(platform::Subject subject) const;

  // The teacher's texts shown since the start, oldest first, as shown (UTF-8): the most
  // recent kShownKept of them.
  const std::deque<std::string>& Shown() const { return shown_; }
  static constexpr size_t kShownKept = 1000;

 private:
  struct Standing {
    uint64_t id;
    const platform::MessageKind* kind;
    std::string text;
  };
  void Update();

  machine::FrontEnd& front_end_;
  std::FILE* log_;
  std::vector<Standing> standing_;  // on the band, oldest first
  std::deque<std::string> shown_;
  uint64_t next_id_ = 1;
};

}  // namespace app
