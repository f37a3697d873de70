// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/box_link.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "core/core_texts.h"
#include "core/error_trap.h"
#include "core/number_text.h"
#include "platform/serial_port.h"

namespace core {
namespace {

constexpr platform::Nanos kNoDeadline = std::numeric_limits<platform::Nanos>::max();

static_assert(platform::kDeviceTimeout == platform::kDeviceTimeout);
static_assert(platform::kChannelNotOpen == platform::kChannelNotOpen);
static_assert(platform::kDeviceUnavailable == platform::kDeviceUnavailable);

// The port number typed into the input box: the number at the start of the answer, rounded
// half to even, kept within int16 so that a huge number still means the last port.
int16_t AnswerToPortNumber(const std::string& answer) {
  const double n = std::nearbyint(ReadNumber(answer));
  if (n > INT16_MAX) return INT16_MAX;
  if (n < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(n);
}

bool AsksForPort(int16_t error_code) {
  return error_code == platform::kDeviceTimeout || error_code == platform::kChannelNotOpen ||
         error_code == platform::kDeviceUnavailable;
}

// How long a wait may last: `wait`, cut to what is left until `deadline`.
platform::Nanos Within(const BoxLink& link, platform::Nanos wait, platform::Nanos deadline) {
  return std::clamp<platform::Nanos>(deadline - link.Now(), 0, wait);
}

// Sends `opening` (the handshake's bytes still to go), each waiting at most `send_wait` for
// clear-to-send, then compares the reply with the identification byte by byte, each byte
// waited for kReadWait (and no later than `deadline`), stopping at the first that is wrong
// or does not come. `go_on` hears every error number; after a send it says whether to go on.
template <typename GoOn>
bool Identify(BoxLink& link, platform::SerialPort& port, std::initializer_list<uint8_t> opening,
              platform::Nanos send_wait, platform::Nanos deadline, GoOn go_on) {
  for (const uint8_t byte : opening) {
    if (!go_on(port.Send(byte, Within(link, send_wait, deadline)))) return false;
  }
  for (int i = 0; i < kIdentificationLength; ++i) {
    const platform::ReadResult reply = port.ReadByte(Within(link, kReadWait, deadline));
    go_on(reply.error);
    if (!reply.byte || *reply.byte != static_cast<uint8_t>(kBoxIdentification[i])) return false;
  }
  return true;
}

// A handshake ended: whatever comes next may be the rest of its answer, so the line must be
// quiet before a command. What the link knew of the box starts afresh; the line keeps its
// record.
void AfterHandshake(BoxLink& link, int16_t n, bool identified) {
  LinkWatch& watch = link.Watch(n);
  LinkWatch fresh;
  fresh.answered = identified;
  fresh.strays_seen = watch.strays_seen;
  fresh.last_strays = watch.last_strays;
  fresh.unreliable = watch.unreliable;
  fresh.needs_quiet = true;
  fresh.quiet_since = link.Now();
  watch = fresh;
}

// Bytes that answered no command came (noise, a late answer, the rest of an answer or of an
// identification): the line must be quiet again before the next command, and when such
// bytes keep coming the line is unreliable.
void StrayBytes(BoxLink& link, int16_t n) {
  LinkWatch& watch = link.Watch(n);
  const platform::Nanos now = link.Now();
  watch.answer_may_come = false;  // the late answer, most likely: it has come
  if (watch.strays_seen && now - watch.last_strays < kStrayMemory && !watch.unreliable) {
    watch.unreliable = true;
    link.Tell(messages::says::kLineUnreliable, {link.BoxOn(n), link.Where(n)});
  }
  watch.strays_seen = true;
  watch.last_strays = now;
  watch.needs_quiet = true;
  watch.quiet_since = now;
}

// Whether a command may go out on COMn now: what came unasked is dropped first; then no
// answer may still be on its way, and where the line must be quiet it has been for
// kQuietTime, seen from the last look or watched now for the rest of that time (never past
// `deadline`). Bytes seen make the line wait for quiet again.
bool ReadyForCommand(BoxLink& link, int16_t n, platform::Nanos deadline) {
  platform::SerialPort& port = link.Port(n);
  LinkWatch& watch = link.Watch(n);
  if (port.DropInput() > 0) {
    // An answer that was the command's own byte, followed by a byte that nobody asked for:
    // the line echoes, and the echo is skipped from now on.
    if (watch.answer_was_command) watch.echoes = true;
    StrayBytes(link, n);
  }
  if (watch.answer_may_come && link.Now() - watch.command_sent < kLateAnswerLimit) return false;
  watch.answer_may_come = false;
  if (!watch.needs_quiet) return true;
  const platform::Nanos rest = watch.quiet_since + kQuietTime - link.Now();
  if (rest > 0) {
    const platform::Nanos watch_for = Within(link, rest, deadline);
    if (!port.StaysQuiet(watch_for)) {
      StrayBytes(link, n);
      return false;
    }
    if (watch_for < rest) return false;
  }
  watch.needs_quiet = false;
  return true;
}

// The port could not be used or the box stopped answering: readings wait for a new
// handshake.
void LoseBox(State& state, BoxLink& link, int16_t n) {
  LinkWatch& watch = link.Watch(n);
  if (watch.lost) return;
  if (watch.answered) link.Tell(messages::says::kBoxStopped, {link.BoxOn(n), link.Where(n)});
  watch.lost = true;
  watch.unanswered = false;
  state.DeviceMissing = -1;
  link.Port(n).Close();
}

// One try, when it is the port's turn, to reopen the port and hear the box identify itself
// before `deadline`.
bool FindBoxAgain(State& state, BoxLink& link, int16_t n, platform::Nanos deadline) {
  platform::SerialPort& port = link.Port(n);
  if (!link.TakeReopenTurn(n) || port.Reopen() != 0) return false;
  if (!Identify(link, port, {0, 0, 0, 255}, kReadWait, deadline,
                [](int error) { return error == 0; })) {
    port.Close();  // whatever answers there is not the box
    return false;
  }
  link.Tell(link.Watch(n).answered ? messages::says::kBoxAnswersAgain : messages::says::kBoxAnswers,
            {link.BoxOn(n), link.Where(n)});
  AfterHandshake(link, n, true);
  state.DeviceMissing = 0;
  return true;
}

// A reading without an answer: the link is lost when the port went away or when no reading
// has been answered for kLostAfter.
void NoAnswer(State& state, BoxLink& link, int16_t n) {
  LinkWatch& watch = link.Watch(n);
  const platform::Nanos now = link.Now();
  if (!link.Port(n).IsOpen() || (watch.unanswered && now - watch.unanswered_since >= kLostAfter)) {
    LoseBox(state, link, n);
  } else if (!watch.unanswered) {
    watch.unanswered = true;
    watch.unanswered_since = now;
  }
}

// What came for a command in its read wait.
struct Heard {
  enum Kind {
    kNothing,   // no byte
    kAnswer,    // one byte alone: `byte`, which came at `at`
    kCrowded,   // bytes with others about them: no answer can be told from noise
    kCutShort,  // one byte, but the reading's time ran out before the line was seen quiet
  };
  Kind kind = kNothing;
  uint8_t byte = 0;
  platform::Nanos at = 0;
};

// The answer to `command`, sent at `sent_at`: the first byte that comes within the read
// wait, unless that byte is the command itself and another follows, which makes the first
// the line's echo. The other byte is waited for only on a line known to echo (to the end of
// the read wait); elsewhere it counts only when it is there already, so that a reading of
// the command's value costs no time. The answer is one only when the line then stays quiet
// for kQuietTime: a byte behind it means that it, or the byte before, may be noise.
Heard ReadAnswer(BoxLink& link, platform::SerialPort& port, uint8_t command,
                 platform::Nanos sent_at, platform::Nanos deadline, LinkWatch& watch) {
  const platform::Nanos until = std::min(sent_at + kReadWait, deadline);
  const platform::ReadResult first = port.ReadByte(Within(link, kReadWait, until));
  if (!first.byte) return {};
  Heard heard{Heard::kAnswer, *first.byte, link.Now()};
  bool echo_skipped = false;
  if (*first.byte == command) {
    const platform::Nanos left = watch.echoes ? Within(link, kReadWait, until) : 0;
    const platform::ReadResult second = port.ReadByte(left);
    if (second.byte) {
      watch.echoes = true;
      echo_skipped = true;
      heard.byte = *second.byte;
      heard.at = link.Now();
    }
  }
  const platform::Nanos watch_for = Within(link, kQuietTime, deadline);
  if (!port.StaysQuiet(watch_for)) {
    // The command's own byte with another behind it: the line echoes, and the next reading
    // skips the echo.
    if (*first.byte == command && !echo_skipped) watch.echoes = true;
    heard.kind = Heard::kCrowded;
  } else if (watch_for < kQuietTime) {
    heard.kind = Heard::kCutShort;
  }
  return heard;
}

}  // namespace

std::string PortPromptTitle() {
  return Texts().port_title;
}

std::string PortPrompt(int16_t port_number) {
  const CoreTexts& t = Texts();
  return t.port_enter + t.port_current + NumberText(port_number) + t.port_is + "\r" +
         t.port_check_power;
}

int16_t ClampPortNumber(int16_t port_number) {
  if (port_number < 1) return 1;
  if (port_number > platform::kPortCount) return platform::kPortCount;
  return port_number;
}

BoxLink::Slot& BoxLink::At(int n) {
  assert(n >= 1 && n <= platform::kPortCount);
  return slots_[static_cast<size_t>(n - 1)];
}

LinkWatch& BoxLink::Watch(int n) {
  return At(n).watch;
}

bool BoxLink::TakeReopenTurn(int n) {
  Slot& slot = At(n);
  const platform::Nanos now = Now();
  if (slot.reopened_before && now < slot.next_reopen) return false;
  slot.reopened_before = true;
  slot.next_reopen = now + kReopenSpacing;
  return true;
}

void ConnectBox(State& state, BoxLink& link, const InputBoxFn& input_box) {
  state.PortCommand = 1;
  state.PortReply = 0;
  state.DeviceMissing = -1;
  ErrorTrap trap(state);

  platform::SerialPort* port = nullptr;
  for (;;) {
    state.ErrorCode = 0;
    state.PortNumber = ClampPortNumber(state.PortNumber);
    platform::SerialPort& tried = link.Port(state.PortNumber);
    // Only one port is ever left open: the one of the current number.
    if (port != nullptr && port != &tried) port->Close();
    port = &tried;
    trap.Record(static_cast<int16_t>(port->Open(link.Device(state.PortNumber))));
    trap.Record(static_cast<int16_t>(port->SendByte(0)));
    if (!AsksForPort(state.ErrorCode)) break;
    const std::optional<std::string> answer =
        input_box(PortPrompt(state.PortNumber), PortPromptTitle());
    if (!answer) return;  // ending, or starting without the box: no port, no handshake
    if (!answer->empty()) state.PortNumber = AnswerToPortNumber(*answer);
  }

  const bool identified = Identify(link, *port, {0, 0, 255}, platform::kClearToSendWait,
                                   kNoDeadline, [&trap](int error) {
                                     trap.Record(static_cast<int16_t>(error));
                                     return true;
                                   });
  AfterHandshake(link, state.PortNumber, identified);
  if (!identified) {
    // The rest of a wrong or late identification is dropped; what of it is still on the
    // way waits for the first reading, which drops it.
    (void)port->DropInput();
    link.Tell(messages::says::kBoxSilent, {link.Where(state.PortNumber)});
    return;
  }
  link.Tell(messages::says::kBoxAnswers,
            {link.BoxOn(state.PortNumber), link.Where(state.PortNumber)});
  state.DeviceMissing = 0;
}

std::optional<uint8_t> ReadChannel(State& state, BoxLink& link, int16_t channel) {
  state.PortCommand = channel;
  const int16_t n = ClampPortNumber(state.PortNumber);
  platform::SerialPort& port = link.Port(n);
  LinkWatch& watch = link.Watch(n);
  const platform::Nanos deadline = link.Now() + kReadingBudget;
  if (!port.IsOpen()) LoseBox(state, link, n);
  // A handshake that passed makes the line wait for quiet: the next reading reads.
  if (watch.lost) {
    watch.provisional = false;
    (void)FindBoxAgain(state, link, n, deadline);
    return std::nullopt;
  }
  if (!ReadyForCommand(link, n, deadline)) {
    watch.provisional = false;
    NoAnswer(state, link, n);
    return std::nullopt;
  }
  const auto command = static_cast<uint8_t>(241 + channel);
  const platform::Nanos sent_at = link.Now();
  // A box that is there raises clear-to-send at once; waiting the full second of the
  // start-up would stall every reading while it is switched off.
  Heard heard;
  if (port.Send(command, Within(link, kReadWait, deadline)) == 0) {
    heard = ReadAnswer(link, port, command, sent_at, deadline, watch);
  }
  if (heard.kind == Heard::kNothing) {
    watch.answer_may_come = port.IsOpen();
    watch.command_sent = sent_at;
    watch.needs_quiet = true;
    watch.quiet_since = link.Now();
    watch.confirming = true;
    watch.provisional = false;
    NoAnswer(state, link, n);
    return std::nullopt;
  }
  // The box is there: something answered.
  watch.unanswered = false;
  watch.answered = true;
  if (heard.kind != Heard::kAnswer) {
    watch.provisional = false;
    if (heard.kind == Heard::kCrowded) StrayBytes(link, n);
    return std::nullopt;
  }
  watch.answer_was_command = heard.byte == command;
  if (watch.confirming) {
    // The first answer after an unanswered command only shows that the line may have
    // settled; the next, come too soon after the first one's command to be that command's
    // late answer, confirms it.
    if (!watch.provisional || heard.at - watch.provisional_sent >= kLateAnswerLimit) {
      watch.provisional = true;
      watch.provisional_sent = sent_at;
      return std::nullopt;
    }
    watch.confirming = false;
    watch.provisional = false;
  }
  // The answer on a line where bytes that answered no command came a moment ago is no
  // reading: such a byte may come again inside a read wait.
  if (watch.strays_seen && link.Now() - watch.last_strays < kQuietAgain) return std::nullopt;
  if (watch.unreliable) {
    watch.unreliable = false;
    link.Tell(messages::says::kLineQuietAgain, {link.BoxOn(n), link.Where(n)});
  }
  state.PortReply = heard.byte;
  return heard.byte;
}

}  // namespace core
