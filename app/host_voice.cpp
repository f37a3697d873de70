// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/host_voice.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace app {

using messages::Subject;
using messages::Tone;

namespace {

// One line of the log a message: a line end or another control byte inside a value (a line
// of a settings file) is written as the ports' names write it, "\x0a".
std::string OneLine(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (const char c : line) {
    // As a signed char, a UTF-8 byte of 0x80 or more would be negative and pass the test below for
    // a control byte; the cast keeps Japanese text in a value unescaped.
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

// The log line is written first, for every tone, so a kLog message ends there and leaves what
// stands untouched. `kind` is kept by its address and must outlive its entry.
void HostVoice::Tell(const messages::MessageKind& kind, std::vector<std::string> values) {
  if (log_ != nullptr) {
    const std::string line = OneLine(messages::FillIn(kind.english, values));
    std::fprintf(log_, "ondokei: %s\n", line.c_str());
    std::fflush(log_);
  }
  if (kind.tone == Tone::kLog) return;
  std::string text = messages::FillIn(kind.japanese, values, messages::Language::kJapanese);
  if (kind.subject != Subject::kNone) {
    // This comes before MakeRoom so that a replacement uses the place it frees: with 12 standing,
    // a newer message about one of their subjects pushes nothing else out.
    std::erase_if(standing_, [&](const Stands& s) { return s.kind->subject == kind.subject; });
  }
  if (MakeRoom(kind.tone)) {
    const platform::Nanos fades_at =
        kind.tone == Tone::kInform ? clock_.Now() + kNoteNanos : machine::kNoDeadline;
    // `text` is copied here because the line for shown_ moves it away afterwards.
    standing_.push_back({next_id_++, &kind, text, fades_at});
    if (shown_.size() >= kShownKept) shown_.pop_front();
    shown_.push_back(std::move(text));
  }
  Update();
}

// Erases at most one entry, which is enough since Tell adds one after each call. When it returns
// false, nothing has changed.
bool HostVoice::MakeRoom(Tone tone) {
  if (standing_.size() < kStandingKept) return true;
  const auto note = std::find_if(standing_.begin(), standing_.end(),
                                 [](const Stands& s) { return s.kind->tone == Tone::kInform; });
  if (note != standing_.end()) {
    standing_.erase(note);
    return true;
  }
  if (tone == Tone::kInform) return false;
  // Every entry is a fault by now, and the first is the oldest.
  standing_.erase(standing_.begin());
  return true;
}

void HostVoice::Withdraw(Subject subject) {
  if (std::erase_if(standing_, [&](const Stands& s) { return s.kind->subject == subject; }) > 0) {
    Update();
  }
}

bool HostVoice::FaultStands(Subject subject) const {
  return std::any_of(standing_.begin(), standing_.end(), [&](const Stands& s) {
    return s.kind->subject == subject && s.kind->tone == Tone::kFault;
  });
}

void HostVoice::Dismiss(uint64_t id) {
  if (std::erase_if(standing_, [&](const Stands& s) { return s.id == id; }) > 0) Update();
}

platform::Nanos HostVoice::NextDeadline() const {
  platform::Nanos next = machine::kNoDeadline;
  for (const Stands& s : standing_) next = std::min(next, s.fades_at);
  return next;
}

void HostVoice::Fade() {
  const platform::Nanos now = clock_.Now();
  // A note told at 1,000 ms has a fades_at of 7,000 ms. The <= removes it at exactly that time, so
  // a loop woken for NextDeadline() is not given the same deadline again.
  if (std::erase_if(standing_, [&](const Stands& s) { return s.fades_at <= now; }) > 0) {
    Update();
  }
}

std::vector<std::string> HostVoice::StandingTexts() const {
  std::vector<std::string> texts;
  texts.reserve(list_.size());
  for (const machine::OverlayItem& item : list_) texts.push_back(item.text);
  return texts;
}

void HostVoice::Update() {
  using Look = machine::OverlayItem::Look;
  list_.clear();
  list_.reserve(standing_.size());
  // The faults first, then the notes; each newest first.
  for (const Tone tone : {Tone::kFault, Tone::kInform}) {
    // Walking backwards puts the newest first: fault A, note B and fault C, told in that order,
    // are listed as C, A, B.
    for (auto s = standing_.rbegin(); s != standing_.rend(); ++s) {
      if (s->kind->tone != tone) continue;
      machine::OverlayItem item;
      item.id = s->id;
      item.place = machine::OverlayItem::Place::kBand;
      item.look = tone == Tone::kFault ? Look::kFault : Look::kInform;
      item.text = s->text;
      list_.push_back(std::move(item));
    }
  }
  front_end_.ShowOverlay(machine::OverlayOwner::kMessages, list_);
}

}  // namespace app
