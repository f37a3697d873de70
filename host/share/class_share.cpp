// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/share/class_share.h"

#include <algorithm>

#include "host/share/addresses.h"
#include "host/share/join_code.h"
#include "host/share/qr_code.h"
#include "messages/host_messages.h"

namespace share {
namespace {

// How often the number of viewers is looked at.
constexpr platform::Nanos kViewerCountEvery = 1000 * platform::kNanosPerMilli;

}  // namespace

ClassShare::ClassShare(messages::Diagnostics& diagnostics, machine::FrontEnd& front_end,
                       std::function<const machine::RgbFrame&()> current_frame, std::string address,
                       uint16_t port)
    : diagnostics_(diagnostics), front_end_(front_end), current_frame_(std::move(current_frame)) {
  // Filled once and reused by each Start, so the join code stays the same when sharing is stopped
  // and started again.
  settings_.address = std::move(address);
  settings_.port = port;
  settings_.code = NewJoinCode();
}

ClassShare::~ClassShare() = default;

// Does nothing while already sharing. The server must be up before the addresses are built, since
// only then is its real port known.
void ClassShare::Start() {
  if (Sharing()) return;
  platform::Result<std::unique_ptr<ShareServer>> started = ShareServer::Start(settings_);
  if (!started.ok()) {
    diagnostics_.Tell(messages::says::kShareFailed, {started.error()});
    return;
  }
  server_ = std::move(*started);
  settings_.port = server_->Port();  // a free port chosen once stays the share's
  std::vector<std::string> hosts;
  // A server on every interface has no single address to show, so the machine's own are listed;
  // the loopback fallback keeps `hosts` non-empty for front() below.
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
  diagnostics_.Tell(messages::says::kShareStarted, {address_});
  for (size_t i = 1; i < hosts.size(); ++i) {
    diagnostics_.Tell(messages::says::kShareAlsoAt, {url(hosts[i])});
  }
  // The new server knows nothing yet: it gets the whole run kept so far, and a picture with every
  // row marked as changed.
  server_->SetRun(run_name_, run_text_);
  machine::ChangedRows all;
  all.set();
  server_->ShowPicture(current_frame_(), all);
  code_id_ = next_id_++;  // a new code item: shown until the next key or click
  ShowItems();
}

void ClassShare::Stop() {
  if (!Sharing()) return;
  // Dropping the server first makes Sharing() false, so ShowItems passes on an empty list of
  // items.
  server_.reset();
  address_.clear();
  ShowItems();
  diagnostics_.Tell(messages::says::kShareStopped, {});
}

// Name and text are updated whether or not a server runs, so a share started in mid-run can hand
// over the rows from before it.
void ClassShare::OnRunEvent(const records::RunEvent& event) {
  using Kind = records::RunEvent::Kind;
  switch (event.kind) {
    case Kind::kStarted:
      run_name_ = records::RunName(event.row.time);
      run_text_ = records::RunText({});
      break;
    case Kind::kContinued:
      run_name_ = event.rows.empty() ? "" : records::RunName(event.rows.front().time);
      run_text_ = event.rows.empty() ? "" : records::RunText(event.rows);
      break;
    case Kind::kReset:
      run_name_.clear();
      run_text_.clear();
      break;
    case Kind::kSample:
      run_text_ += event.line;
      // A sample adds one line, so only that line is sent; the cases that break replace the run as
      // a whole through SetRun.
      if (server_) server_->AppendRun(event.line);
      return;
    case Kind::kEnded:
      // The name and text stay after the end, so a share started later still offers the finished
      // run.
      return;
  }
  if (server_) server_->SetRun(run_name_, run_text_);
}

void ClassShare::ShowItems() {
  std::vector<machine::OverlayItem> items;
  const int viewers = Viewers();
  if (Sharing()) {
    machine::OverlayItem code;
    code.id = code_id_;
    code.place = machine::OverlayItem::Place::kCorner;
    code.text = address_;
    code.goes_at_input = true;
    QrCode qr = MakeQrCode(address_);
    code.modules_wide = qr.size;
    code.modules.assign(qr.dark.begin(), qr.dark.end());
    items.push_back(std::move(code));
    machine::OverlayItem badge;
    badge.id = 0;  // the badge keeps its place while its count changes
    badge.place = machine::OverlayItem::Place::kCorner;
    badge.text = "見せています　" + std::to_string(viewers) + "人";
    items.push_back(std::move(badge));
  }
  viewers_shown_ = viewers;
  front_end_.ShowOverlay(machine::OverlayOwner::kShare, items);
}

platform::Nanos ClassShare::Look(platform::Nanos now) {
  if (!Sharing()) return machine::kNoDeadline;
  // The overlay, QR code included, is rebuilt here only when the count differs from the one last
  // shown; the code item keeps its code_id_ through this.
  if (Viewers() != viewers_shown_) ShowItems();
  server_->TellNews(diagnostics_);
  return now + kViewerCountEvery;
}

void ClassShare::FrameShown(const machine::RgbFrame& frame, const machine::ChangedRows& changed) {
  if (server_) server_->ShowPicture(frame, changed);
}

}  // namespace share
