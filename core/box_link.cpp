#include "core/box_link.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <initializer_list>

#include "core/core_texts.h"
#include "core/error_trap.h"
#include "core/number_text.h"
#include "platform/serial_port.h"

namespace core {
namespace {

static_assert(platform::kDeviceTimeout == kErrDeviceTimeout);
static_assert(platform::kChannelNotOpen == kErrBadFileNumber);
static_assert(platform::kDeviceUnavailable == kErrDeviceUnavailable);

// The port number typed into the input box: the number at the start of the answer, rounded
// half to even, kept within int16 so that a huge number still means the last port.
int16_t AnswerToPortNumber(const std::string& answer) {
  const double n = std::nearbyint(ReadNumber(answer));
  if (n > INT16_MAX) return INT16_MAX;
  if (n < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(n);
}

bool AsksForPort(int16_t error_code) {
  return error_code == kErrDeviceTimeout || error_code == kErrBadFileNumber ||
         error_code == kErrDeviceUnavailable;
}

// Sends `opening` (the handshake's bytes still to go), each waiting at most `send_wait` for
// clear-to-send, then compares the reply with the identification byte by byte, each byte
// waited for kReadWait, stopping at the first that is wrong or does not come. `go_on` hears
// every error number; after a send it says whether to go on.
template <typename GoOn>
bool Identify(platform::SerialPort& port, std::initializer_list<uint8_t> opening,
              platform::Nanos send_wait, GoOn go_on) {
  for (const uint8_t byte : opening) {
    if (!go_on(port.Send(byte, send_wait))) return false;
  }
  for (int i = 0; i < kIdentificationLength; ++i) {
    const platform::ReadResult reply = port.ReadByte(kReadWait);
    go_on(reply.error);
    if (!reply.byte || *reply.byte != static_cast<uint8_t>(kBoxIdentification[i])) return false;
  }
  return true;
}

// Drops what came unasked and returns how many bytes were waiting. When something was
// waiting, or `expect_late` says that an answer may still be on its way, the line is then
// watched for kReadWait at a time and what comes is dropped, until a watch passes quietly or
// kQuietRounds are used up.
int ClearInput(platform::SerialPort& port, bool expect_late) {
  const int waiting = port.DropInput();
  bool noisy = waiting > 0 || expect_late;
  for (int round = 0; noisy && round < kQuietRounds; ++round) {
    noisy = port.ReadByte(kReadWait).byte.has_value();
    if (noisy) port.DropInput();
  }
  return waiting;
}

// The port could not be used or the box stopped answering: readings wait for a new
// handshake.
void LoseBox(State& state, BoxLink& link, int16_t n) {
  LinkWatch& watch = link.Watch(n);
  if (watch.lost) return;
  if (watch.answered) link.Tell(platform::says::kBoxStopped, {link.BoxOn(n), link.Where(n)});
  watch.lost = true;
  watch.unanswered = false;
  state.DeviceMissing = -1;
  link.Port(n).Close();
}

// One try, when it is the port's turn, to reopen the port and hear the box identify itself.
bool FindBoxAgain(State& state, BoxLink& link, int16_t n) {
  platform::SerialPort& port = link.Port(n);
  if (!link.TakeReopenTurn(n) || port.Reopen() != 0) return false;
  if (!Identify(port, {0, 0, 0, 255}, kReadWait, [](int error) { return error == 0; })) {
    port.Close();  // whatever answers there is not the box
    return false;
  }
  LinkWatch& watch = link.Watch(n);
  link.Tell(watch.answered ? platform::says::kBoxAnswersAgain : platform::says::kBoxAnswers,
            {link.BoxOn(n), link.Where(n)});
  watch = LinkWatch{};
  watch.answered = true;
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

// The answer to `command`, sent at `sent_at`: the first byte that comes, unless that byte is
// the command itself and another follows, which makes the first the line's echo. The other
// byte is waited for only on a line known to echo (to the end of the read wait); elsewhere
// it counts only when it is there already, so that a reading of the command's value costs
// no time.
std::optional<uint8_t> ReadAnswer(platform::SerialPort& port, uint8_t command,
                                  platform::Nanos sent_at, BoxLink& link, LinkWatch& watch) {
  const platform::ReadResult first = port.ReadByte(kReadWait);
  if (!first.byte || *first.byte != command) return first.byte;
  const platform::Nanos left =
      watch.echoes ? std::max<platform::Nanos>(sent_at + kReadWait - link.Now(), 0) : 0;
  const platform::ReadResult second = port.ReadByte(left);
  if (!second.byte) return first.byte;
  watch.echoes = true;
  return second.byte;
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
    if (!answer) return;  // the program is ending: no port, no handshake
    if (!answer->empty()) state.PortNumber = AnswerToPortNumber(*answer);
  }

  const bool identified =
      Identify(*port, {0, 0, 255}, platform::kClearToSendWait, [&trap](int error) {
        trap.Record(static_cast<int16_t>(error));
        return true;
      });
  LinkWatch& watch = link.Watch(state.PortNumber);
  watch = LinkWatch{};
  watch.answered = identified;
  if (!identified) {
    ClearInput(*port, true);  // the rest of a wrong or late identification
    link.Tell(platform::says::kBoxSilent, {link.Where(state.PortNumber)});
    return;
  }
  link.Tell(platform::says::kBoxAnswers,
            {link.BoxOn(state.PortNumber), link.Where(state.PortNumber)});
  state.DeviceMissing = 0;
}

bool ReadChannel(State& state, BoxLink& link, int16_t channel) {
  state.PortCommand = channel;
  const int16_t n = ClampPortNumber(state.PortNumber);
  platform::SerialPort& port = link.Port(n);
  LinkWatch& watch = link.Watch(n);
  if (!port.IsOpen()) LoseBox(state, link, n);
  if (watch.lost && !FindBoxAgain(state, link, n)) return false;
  // An answer that was the command's own byte, followed by a byte that nobody asked for:
  // the line echoes, and the echo is skipped from now on.
  if (ClearInput(port, watch.unanswered) > 0 && watch.answer_was_command) watch.echoes = true;
  const auto command = static_cast<uint8_t>(241 + channel);
  const platform::Nanos sent_at = link.Now();
  // A box that is there raises clear-to-send at once; waiting the full second of the
  // start-up would stall every reading while it is switched off.
  std::optional<uint8_t> answer;
  if (port.Send(command, kReadWait) == 0) {
    answer = ReadAnswer(port, command, sent_at, link, watch);
  }
  if (!answer) {
    NoAnswer(state, link, n);
    return false;
  }
  watch.unanswered = false;
  watch.answered = true;
  watch.answer_was_command = *answer == command;
  state.PortReply = *answer;
  return true;
}

}  // namespace core
