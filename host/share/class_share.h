// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The class share as the desktop program runs it: started by --share or F9, ended by F9 or
// the program's end, with the same join code all through one run of the program.
//
// It looks on: it sees every frame the program shows while shared and every event of the
// run being recorded, and hands them to the server. The run's text it keeps from the
// events, so that each viewer's download holds every row, in order, also the rows recorded
// before the share started. While shared, the front end's overlay shows the address with
// its QR code (until a key or a click, which the front end keeps for itself) and how many
// are watching.

#include <functional>
#include <memory>
#include <string>

#include "host/share/share_server.h"
#include "machine/front_end.h"
#include "machine/screen_share.h"
#include "messages/diagnostics.h"
#include "records/run_events.h"

namespace share {

class ClassShare final : public machine::ScreenShare, public records::RunObserver {
 public:
  // `address` empty for every interface; `port` 0 for a free one (kept from then on, so
  // that viewers find the share again). What the share tells the teacher goes to
  // `diagnostics`, its overlay to `front_end`; `current_frame` is the picture it starts
  // with. All three outlive this.
  ClassShare(messages::Diagnostics& diagnostics, machine::FrontEnd& front_end,
             std::function<const machine::RgbFrame&()> current_frame, std::string address,
             uint16_t port);
  ~ClassShare() override;

  void Start();
  void Stop();
  bool Sharing() const { return server_ != nullptr; }

  // machine::ScreenShare
  void Toggle() override { Sharing() ? Stop() : Start(); }
  // http://HOST:PORT/CODE while shared, else empty.
  std::string Address() const override { return address_; }
  int Viewers() const override { return server_ ? server_->Viewers() : 0; }
  bool WantsFrames() const override { return Sharing(); }
  void FrameShown(const machine::RgbFrame& frame, const machine::ChangedRows& changed) override;
  platform::Nanos Look(platform::Nanos now) override;

  // records::RunObserver
  void OnRunEvent(const records::RunEvent& event) override;

 private:
  // The overlay's items for what is shown now: the code and the badge.
  void ShowItems();

  messages::Diagnostics& diagnostics_;
  machine::FrontEnd& front_end_;
  std::function<const machine::RgbFrame&()> current_frame_;
  ShareSettings settings_;
  std::unique_ptr<ShareServer> server_;
  std::string address_;
  int viewers_shown_ = -1;
  uint64_t next_id_ = 1;
  uint64_t code_id_ = 0;
  // The current run as its download has it: its name and its whole text.
  std::string run_name_;
  std::string run_text_;
};

}  // namespace share
