// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/share/class_share.h"

#include <algorithm>

#include "host/share/addresses.h"
#include "host/share/join_code.h"
#include "host/share/qr_code.h"
#include "platform/host_messages.h"

namespace share {
namespace {

// How often a window's wait looks whether the number of viewers changed.
constexpr platform::Nanos kViewerCountEvery = 1000 * platform::kNanosPerMilli;

std::string RunText(const std::vector<records::RunRow>& rows, size_t from) {
  std::string text;
  if (from == 0) text.append(records::kRunHeader).append("\n");
  for (size_t i = from; i < rows.size(); ++i)
    text += records::RunLine(static_cast<int>(i), rows[i]);
  return text;
}

// A key of the program's (not the host's F9, F11 and F12), or a click.
bool TakesTheCodeAway(const machine::InputEvent& event) {
  using Kind = machine::InputEvent::Kind;
  using machine::Key;
  const bool host_key = event.key == Key::kF9 || event.key == Key::kF11 || event.key == Key::kF12;
  return (event.kind == Kind::kKey && !host_key) || event.kind == Kind::kMouseDown;
}

}  // namespace

ClassShare::ClassShare(machine::FrontEnd& inner, platform::Clock& clock, std::string address,
                       uint16_t port)
    : inner_(inner), clock_(clock) {
  settings_.address = std::move(address);
  settings_.port = port;
  settings_.code = NewJoinCode();
}

ClassShare::~ClassShare() = default;

void ClassShare::Attach(platform::Diagnostics& diagnostics, const records::RunStore& runs,
                        std::function<const machine::RgbFrame&()> current_frame) {
  diagnostics_ = &diagnostics;
  runs_ = &runs;
  current_frame_ = std::move(current_frame);
}

void ClassShare::Start() {
  if (Sharing() || diagnostics_ == nullptr) return;
  platform::Result<std::unique_ptr<ShareServer>> started = ShareServer::Start(settings_);
  if (!started.ok()) {
    diagnostics_->Tell(platform::says::kShareFailed, {started.error()});
    return;
  }
  server_ = std::move(*started);
  settings_.port = server_->Port();  // a free port chosen once stays the share's
  std::vector<std::string> hosts;
  if (settings_.address.empty() || settings_.address == "0.0.0.0") {
    hosts = MachineAddresses();
    if (hosts.empty()) hosts.push_back("127.0.0.1");
  } else {
    hosts.push_back(settings_.address);
  }
  auto url = [&](const std::string& host) {
    return "http://" + host + ":" + std::to_string(settings_.port) + "/" + settings_.code;
  };
  address_ = url(hosts.front());
  diagnostics_->Tell(platform::says::kShareStarted, {address_});
  for (size_t i = 1; i < hosts.size(); ++i) {
    diagnostics_->Tell(platform::says::kShareAlsoAt, {url(hosts[i])});
  }
  run_file_.clear();
  run_rows_ = 0;
  RunChanged();
  machine::ChangedRows all;
  all.set();
  if (current_frame_) server_->ShowPicture(current_frame_(), all);
  code_shown_ = true;
  code_id_ = next_id_++;
  ShowItems();
}

void ClassShare::Stop() {
  if (!Sharing()) return;
  server_.reset();
  address_.clear();
  code_shown_ = false;
  ShowItems();
  diagnostics_->Tell(platform::says::kShareStopped, {});
}

void ClassShare::RunChanged() {
  if (!server_ || runs_ == nullptr) return;
  const std::vector<records::RunRow>& rows = runs_->Rows();
  if (runs_->File() == run_file_ && rows.size() >= run_rows_ && run_rows_ > 0) {
    server_->AppendRun(RunText(rows, run_rows_));
  } else {
    server_->SetRun(runs_->File().filename().string(), rows.empty() ? "" : RunText(rows, 0));
  }
  run_file_ = runs_->File();
  run_rows_ = rows.size();
}

void ClassShare::ShowItems() {
  std::vector<machine::OverlayItem> items;
  const int viewers = Viewers();
  if (Sharing() && code_shown_) {
    machine::OverlayItem code;
    code.id = code_id_;
    code.place = machine::OverlayItem::Place::kCorner;
    code.text = address_;
    QrCode qr = MakeQrCode(address_);
    code.modules_wide = qr.size;
    code.modules.assign(qr.dark.begin(), qr.dark.end());
    items.push_back(std::move(code));
  }
  if (Sharing()) {
    machine::OverlayItem badge;
    badge.id = 0;  // the badge keeps its place while its count changes
    badge.place = machine::OverlayItem::Place::kCorner;
    badge.text = "見せています　" + std::to_string(viewers) + "人";
    items.push_back(std::move(badge));
  }
  viewers_shown_ = viewers;
  inner_.ShowOverlay(machine::OverlayOwner::kShare, items);
}

std::optional<machine::InputEvent> ClassShare::WaitEvent(platform::Nanos deadline) {
  for (;;) {
    // A window looks now and then whether someone joined; a headless run at every turn.
    platform::Nanos until = deadline;
    if (Sharing() && inner_.WantsEveryFrame()) {
      until = std::min(deadline, clock_.Now() + kViewerCountEvery);
    }
    std::optional<machine::InputEvent> event = inner_.WaitEvent(until);
    if (Sharing() && Viewers() != viewers_shown_) ShowItems();
    if (Sharing()) server_->TellNews(*diagnostics_);
    if (event) {
      if (code_shown_ && TakesTheCodeAway(*event)) {
        code_shown_ = false;
        ShowItems();
      }
      return event;
    }
    if (until >= deadline) return std::nullopt;
  }
}

void ClassShare::Present(const machine::RgbFrame& frame) {
  machine::ChangedRows all;
  all.set();
  PresentChanged(frame, all);
}

void ClassShare::PresentChanged(const machine::RgbFrame& frame,
                                const machine::ChangedRows& changed) {
  if (inner_.WantsEveryFrame()) inner_.PresentChanged(frame, changed);
  if (server_) server_->ShowPicture(frame, changed);
}

}  // namespace share
