// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/host_voice.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace app {
namespace {

// Messages on the band at once: a few faults and what was said last. The oldest message
// that only informs goes first.
constexpr size_t kMaxStanding = 6;

// One line of the log a message: a line end or another control byte inside a value (a line
// of a settings file) is written as the ports' names write it, "\x0a".
std::string OneLine(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\t') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

void HostVoice::Tell(const platform::MessageKind& kind, std::vector<std::string> values) {
  if (log_ != nullptr) {
    const std::string line = OneLine(platform::FillIn(kind.english, values));
    std::fprintf(log_, "ondokei: %s\n", line.c_str());
    std::fflush(log_);
  }
  if (kind.tone == platform::Tone::kLog) return;
  std::string text = platform::FillIn(kind.japanese, values);
  if (kind.subject != platform::Subject::kNone) {
    std::erase_if(standing_, [&](const Standing& s) { return s.kind->subject == kind.subject; });
  }
  if (standing_.size() >= kMaxStanding) {
    const auto informing = std::find_if(standing_.begin(), standing_.end(), [](const Standing& s) {
      return s.kind->tone == platform::Tone::kInform;
    });
    standing_.erase(informing != standing_.end() ? informing : standing_.begin());
  }
  standing_.push_back({next_id_++, &kind, text});
  if (shown_.size() >= kShownKept) shown_.pop_front();
  shown_.push_back(std::move(text));
  Update();
}

void HostVoice::Withdraw(platform::Subject subject) {
  if (std::erase_if(standing_, [&](const Standing& s) { return s.kind->subject == subject; }) > 0) {
    Update();
  }
}

bool HostVoice::FaultStands(platform::Subject subject) const {
  return std::any_of(standing_.begin(), standing_.end(), [&](const Standing& s) {
    return s.kind->subject == subject && s.kind->tone == platform::Tone::kFault;
  });
}

void HostVoice::Update() {
  std::vector<machine::OverlayItem> items;
  items.reserve(standing_.size());
  for (const Standing& s : standing_) {
    machine::OverlayItem item;
    item.id = s.id;
    item.place = machine::OverlayItem::Place::kBand;
    const bool fault = s.kind->tone == platform::Tone::kFault;
    item.look = fault ? machine::OverlayItem::Look::kFault : machine::OverlayItem::Look::kInform;
    item.fades = !fault;
    item.text = s.text;
    items.push_back(std::move(item));
  }
  front_end_.ShowOverlay(machine::OverlayOwner::kMessages, items);
}

}  // namespace app
