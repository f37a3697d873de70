// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The class share as the desktop program runs it: started by --share or F9, ended by F9 or
// the program's end, with the same join code all through one run of the program.
//
// It stands between the program and its front end: every frame the program presents goes
// on to the front end and, while shared, to the server; it asks for every frame while
// shared, also of a headless run. While shared, the front end's overlay shows the address
// with its QR code (until a key or a click) and how many are watching.

#include <functional>
#include <memory>
#include <string>

#include "host/share/share_server.h"
#include "machine/front_end.h"
#include "messages/diagnostics.h"
#include "platform/clock.h"
#include "records/run_store.h"

namespace share {

class ClassShare final : public machine::FrontEnd {
 public:
  // `address` empty for every interface; `port` 0 for a free one (kept from then on, so
  // that viewers find the share again). `inner` and `clock` must outlive this.
  ClassShare(machine::FrontEnd& inner, platform::Clock& clock, std::string address, uint16_t port);
  ~ClassShare() override;

  // What the share tells the teacher, the run it offers for download and the picture it
  // starts with. Pre: called before Start; all three outlive this.
  void Attach(messages::Diagnostics& diagnostics, const records::RunStore& runs,
              std::function<const machine::RgbFrame&()> current_frame);

  void Start();
  void Stop();
  void Toggle() { Sharing() ? Stop() : Start(); }
  bool Sharing() const { return server_ != nullptr; }
  // http://HOST:PORT/CODE while shared, else empty.
  const std::string& Address() const { return address_; }
  int Viewers() const { return server_ ? server_->Viewers() : 0; }
  // A sample was recorded, or the run ended or was loaded.
  void RunChanged();

  // machine::FrontEnd
  std::optional<machine::InputEvent> WaitEvent(platform::Nanos deadline) override;
  void Present(const machine::RgbFrame& frame) override;
  void PresentChanged(const machine::RgbFrame& frame, const machine::ChangedRows& changed) override;
  void ShowOverlay(machine::OverlayOwner owner,
                   const std::vector<machine::OverlayItem>& items) override {
    inner_.ShowOverlay(owner, items);
  }
  bool WantsEveryFrame() const override { return inner_.WantsEveryFrame() || Sharing(); }
  platform::Status ToggleFullScreen() override { return inner_.ToggleFullScreen(); }

 private:
  // The overlay's items for what is shown now: the code (until taken away) and the badge.
  void ShowItems();

  machine::FrontEnd& inner_;
  platform::Clock& clock_;
  messages::Diagnostics* diagnostics_ = nullptr;
  const records::RunStore* runs_ = nullptr;
  std::function<const machine::RgbFrame&()> current_frame_;
  ShareSettings settings_;
  std::unique_ptr<ShareServer> server_;
  std::string address_;
  bool code_shown_ = false;
  int viewers_shown_ = -1;
  uint64_t next_id_ = 1;
  uint64_t code_id_ = 0;
  // The run as handed to the server: its file and how many rows.
  std::filesystem::path run_file_;
  size_t run_rows_ = 0;
};

}  // namespace share
