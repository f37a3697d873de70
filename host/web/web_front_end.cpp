// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/web/web_front_end.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/web/page_interface.h"
#include "machine/key_names.h"
#include "machine/text_plane.h"

namespace host {

namespace {

// What the page queues: fields[0] is the kind (PageInputKind), [1] the key's repeat, [2]
// and [3] the text cell of a mouse press; `text` the key's name, the typed text, or the name
// a state or screenshot is asked for under, or the file of a kept run to open (as one
// dropped onto the window).

// The longest single wait handed to the browser; longer waits loop.
constexpr platform::Nanos kMaxWait = 60'000 * platform::kNanosPerMilli;

// clang-format off
EM_JS(int, ondokei_take_input, (int* fields, char* text, int text_size), {
  const input = ondokeiPage.takeInput();
  if (!input) return 0;
  HEAP32[fields >> 2] = input.kind;
  HEAP32[(fields >> 2) + 1] = input.repeat ? 1 : 0;
  HEAP32[(fields >> 2) + 2] = input.col || 0;
  HEAP32[(fields >> 2) + 3] = input.row || 0;
  stringToUTF8(input.text || "", text, text_size);
  return 1;
});
// A wait hands the page back to the browser (ASYNCIFY) through a callback, not a promise:
// seven waits a second, each without the garbage of an async function and its promises.
// Input already queued ends the wait at once, with no return to the browser.
EM_JS(void, ondokei_wait_input, (double millis), {
  Asyncify.handleSleep((wakeUp) => ondokeiPage.waitInput(millis, wakeUp));
});
EM_JS(void, ondokei_picture_size, (int* size), {
  const shown = ondokeiPage.pictureSize();
  HEAP32[size >> 2] = shown.width;
  HEAP32[(size >> 2) + 1] = shown.height;
});
EM_JS(void, ondokei_present,
      (const uint8_t* rgba, int width, int height, int x, int y, int w, int h), {
  ondokeiPage.present(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                                    width), x, y, w, h);
});
EM_JS(void, ondokei_presented, (), {
  ondokeiPage.presented();
});
EM_JS(int, ondokei_toggle_full_screen, (), {
  return ondokeiPage.toggleFullScreen() ? 1 : 0;
});
// The host's messages that stand, handed over one by one between a begin and an end.
EM_JS(void, ondokei_messages_begin, (), {
  ondokeiPage.hostMessages = [];
});
EM_JS(void, ondokei_message, (double id, int fault, const char* text), {
  ondokeiPage.hostMessages.push({id: id, fault: fault !== 0, text: UTF8ToString(text)});
});
EM_JS(void, ondokei_messages_end, (), {
  ondokeiPage.showHostMessages(ondokeiPage.hostMessages);
});
// clang-format on

// The page's input in the program's terms; nothing for a key name the program does not know.
std::optional<machine::InputEvent> PageInput(const int (&fields)[4], const char* text) {
  machine::InputEvent ev;
  switch (fields[0]) {
    case kPageKey: {
      const std::optional<machine::InputEvent> key = machine::ParseKeyName(text);
      if (!key) return std::nullopt;  // the page sends only names the program knows
      ev = *key;
      ev.repeat = fields[1] != 0;
      return ev;
    }
    case kPageText:
      ev.kind = machine::InputEvent::Kind::kText;
      ev.text = text;
      return ev;
    case kPageMouse:
      ev.kind = machine::InputEvent::Kind::kMouseDown;
      ev.col = std::clamp(fields[2], 0, machine::kTextCols - 1);
      ev.row = std::clamp(fields[3], 0, machine::kTextRows - 1);
      return ev;
    case kPageOpenRun:
      ev.kind = machine::InputEvent::Kind::kDropFile;
      ev.text = text;
      return ev;
    case kPageDismiss:
      ev.kind = machine::InputEvent::Kind::kDismissMessage;
      ev.id = std::strtoull(text, nullptr, 10);
      return ev;
    default:
      return std::nullopt;
  }
}

// What the page asked of the program could not be done: the page's console says so.
void SayFailure(const platform::Status& status) {
  if (!status.ok()) std::fprintf(stderr, "ondokei: %s\n", status.error.c_str());
}

}  // namespace

std::optional<machine::InputEvent> WebFrontEnd::TakePageInput() {
  for (;;) {
    int fields[4] = {};
    char text[kPageTextSize] = {};
    if (ondokei_take_input(fields, text, kPageTextSize) == 0) return std::nullopt;
    if (fields[0] == kPageResize) {
      if (frame_) Show({});  // at a new size, all of it
      continue;
    }
    if (fields[0] == kPageState || fields[0] == kPageScreenshot) {
      SayFailure(fields[0] == kPageState ? requests_.WriteState(text)
                                         : requests_.WriteScreenshot(text));
      continue;
    }
    if (fields[0] == kPageResumeRun) {
      requests_.Resume(text);
      continue;
    }
    return PageInput(fields, text);
  }
}

std::optional<machine::InputEvent> WebFrontEnd::WaitEvent(platform::Nanos deadline) {
  for (;;) {
    if (std::optional<machine::InputEvent> input = TakePageInput()) return input;
    const platform::Nanos left = deadline - clock_.Now();
    if (left <= 0) return std::nullopt;
    // Rounded up, so the wait never ends before the deadline.
    const platform::Nanos wait = std::min(left, kMaxWait);
    ondokei_wait_input(
        static_cast<double>((wait + platform::kNanosPerMilli - 1) / platform::kNanosPerMilli));
  }
}

void WebFrontEnd::Present(const machine::RgbFrame& frame) {
  PresentChanged(frame, machine::ChangedRows().set());
}

void WebFrontEnd::PresentChanged(const machine::RgbFrame& frame,
                                 const machine::ChangedRows& changed) {
  // Most frames change a few digits of the gauge or the tip of the chart's line: only the
  // rectangles that differ from the last frame are scaled and handed on.
  if (changed.none()) return;
  if (!frame_) {
    frame_ = std::make_unique<machine::RgbFrame>(frame);
    Show({});  // no scaler yet: the whole picture
  } else {
    machine::TakeChanges(frame, changed, *frame_, changes_);
    Show(changes_);
  }
  // The page follows the program after each frame: where its keys go, the run list.
  ondokei_presented();
}

void WebFrontEnd::Show(const std::vector<machine::Area>& changes) {
  int size[2] = {};
  ondokei_picture_size(size);
  if (size[0] <= 0 || size[1] <= 0) return;  // not laid out (yet)
  const machine::Area whole{{0, machine::kPlaneWidth}, {0, machine::kPlaneHeight}};
  bool all = false;
  if (!scaler_ || scaler_->width() != size[0] || scaler_->height() != size[1]) {
    // The canvas takes its new size with the first picture it is handed: the whole one.
    constexpr machine::PixelLayout kRgba{0, 8, 16, 0xFF000000};
    scaler_.emplace(size[0], size[1], kRgba);
    rgba_.assign(static_cast<size_t>(size[0]) * size[1] * 4, 0);
    all = true;
  }
  const int pitch = scaler_->width() * 4;
  for (const machine::Area& change : all ? std::vector<machine::Area>{whole} : changes) {
    const machine::Area area = scaler_->AreaOf(change);
    if (area.empty()) continue;
    scaler_->Scale(*frame_, area,
                   &rgba_[static_cast<size_t>(area.y.first) * pitch + area.x.first * 4], pitch);
    ondokei_present(rgba_.data(), scaler_->width(), scaler_->height(), area.x.first, area.y.first,
                    area.x.end - area.x.first, area.y.end - area.y.first);
  }
}

void WebFrontEnd::ShowOverlay(machine::OverlayOwner owner,
                              const std::vector<machine::OverlayItem>& items) {
  if (owner != machine::OverlayOwner::kMessages) return;
  // The page lists them as they come, in their order.
  ondokei_messages_begin();
  for (const machine::OverlayItem& item : items) {
    ondokei_message(static_cast<double>(item.id),
                    item.look == machine::OverlayItem::Look::kFault ? 1 : 0, item.text.c_str());
  }
  ondokei_messages_end();
}

platform::Status WebFrontEnd::ToggleFullScreen() {
  if (ondokei_toggle_full_screen() == 0) {
    return platform::Status::Failure("the browser refused the full screen");
  }
  return platform::Status::Ok();
}

}  // namespace host
