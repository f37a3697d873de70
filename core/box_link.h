// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The link to the interface box Pirun on one of the serial ports COM1..COM4: the start-up
// connection with its handshake, and the read command that every reading goes through.
//
// Wire protocol: the handshake 0, 0, 0, 255 is answered by the six identification bytes;
// the read command 241 + c is answered by one byte, the value of channel c (the program
// reads only channel 1, the temperature sensor, sending 242).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/state.h"
#include "messages/diagnostics.h"
#include "platform/clock.h"
#include "platform/port_provider.h"

namespace core {

// The identification the box answers the handshake with; the simulated box uses it too.
inline constexpr char kBoxIdentification[] = "PIRUN1";
inline constexpr int kIdentificationLength = 6;
static_assert(sizeof kBoxIdentification == kIdentificationLength + 1);

// How long one read waits for the box's byte, in the handshake and in ReadChannel. A box
// answers in about 2 ms at 9600 baud, so 50 ms leaves room for a slow box while a missing
// one delays the 200 ms live reading by no more than a quarter of its period.
inline constexpr platform::Nanos kReadWait = 50 * platform::kNanosPerMilli;

// How long the box may leave readings unanswered before the link counts as lost.
inline constexpr platform::Nanos kLostAfter = 1000 * platform::kNanosPerMilli;

// The shortest time between two attempts to reopen a port that went away.
inline constexpr platform::Nanos kReopenSpacing = 500 * platform::kNanosPerMilli;

// How long the line must have been quiet before a command goes out after a command that
// got no answer, after a handshake, and after bytes that answered no command. An answer
// counts only within kReadWait of its command, so a byte that comes later is never taken
// for the next command's answer.
inline constexpr platform::Nanos kQuietTime = 50 * platform::kNanosPerMilli;
static_assert(kQuietTime >= kReadWait);

// How long a command's answer is still expected once its read wait has passed without it.
// Until the late byte has come (it is dropped) or this time is over, no command goes out, so
// that the late answer cannot pass for the next command's. Short enough that an answer lost
// on the way costs one or two readings, not the measurement.
inline constexpr platform::Nanos kLateAnswerLimit = 500 * platform::kNanosPerMilli;

// The longest time one reading keeps the program from its timers, all its waits together:
// the quiet before the command, the read wait and the quiet after the answer.
inline constexpr platform::Nanos kReadingBudget = 150 * platform::kNanosPerMilli;
static_assert(kQuietTime + kReadWait + kQuietTime <= kReadingBudget);

// Answers are no readings until no byte that answered no command has come for kQuietAgain.
// Such bytes coming again within kStrayMemory of the last ones make the line unreliable, which
// is said, as is its being quiet again.
inline constexpr platform::Nanos kStrayMemory = 1000 * platform::kNanosPerMilli;
inline constexpr platform::Nanos kQuietAgain = 400 * platform::kNanosPerMilli;

// What the link keeps about one port from one reading to the next: how the box is doing,
// and how its line is.
struct LinkWatch {
  bool lost = false;        // readings count again only after the box identified itself
  bool answered = false;    // the box has answered since the link was last lost
  bool unanswered = false;  // the last reading got no answer
  platform::Nanos unanswered_since = 0;  // the first reading of the current run without an answer
  bool answer_was_command = false;       // the last answer was the byte of its own command
  bool echoes = false;                   // the line sends each command back before the answer
  // A command got no answer in its read wait: its answer may still come, later than
  // kLateAnswerLimit, into the read wait of a later command. Until a second answer confirms
  // the first, answers are no readings.
  bool confirming = false;
  bool provisional = false;              // the last reading was such a first answer
  platform::Nanos provisional_sent = 0;  // when its command went out

  // The line: these outlast a new handshake, since the line stays what it is.
  bool answer_may_come = false;      // the last command's answer may still come
  platform::Nanos command_sent = 0;  // when that command went out
  bool needs_quiet = false;          // no command before the line was quiet for kQuietTime
  platform::Nanos quiet_since = 0;   // the line is known to be quiet since this time
  bool strays_seen = false;          // bytes that answered no command came
  platform::Nanos last_strays = 0;   // when the last of them were found
  bool unreliable = false;           // such bytes keep coming: no readings
};

// The link to the box on each of COM1..COM4: the ports that `ports` hands out, with what the
// link remembers of each between readings, on the program's clock.
class BoxLink {
 public:
  // `ports` and `clock` must outlive this.
  // All three must outlive this; `diagnostics` hears where the box is lost and found again.
  BoxLink(platform::PortProvider& ports, const platform::Clock& clock,
          messages::Diagnostics& diagnostics)
      : ports_(ports), clock_(clock), diagnostics_(diagnostics) {}
  BoxLink(const BoxLink&) = delete;
  BoxLink& operator=(const BoxLink&) = delete;

  // n is 1..4 in all of these.
  platform::SerialPort& Port(int n) { return ports_.Port(n); }
  const std::string& Device(int n) const { return ports_.Device(n); }
  // "the box on COM1 (/dev/ttyUSB0)"
  std::string BoxOn(int n) const { return "the box on " + ports_.Name(n); }
  LinkWatch& Watch(int n);
  // True when COMn may try to reopen now: at most once per kReopenSpacing. Each true counts
  // as an attempt.
  bool TakeReopenTurn(int n);
  platform::Nanos Now() const { return clock_.Now(); }
  // Where COMn's box is looked for, for the teacher: "/dev/ttyUSB0", or "COM1".
  std::string Where(int n) const { return ports_.Where(n); }
  void Tell(const messages::MessageKind& kind, std::vector<std::string> values) {
    diagnostics_.Tell(kind, std::move(values));
  }

 private:
  platform::PortProvider& ports_;
  const platform::Clock& clock_;
  messages::Diagnostics& diagnostics_;  // where the box lost and found again is said
  struct Slot {
    LinkWatch watch;
    bool reopened_before = false;     // a reopen was tried since the program started
    platform::Nanos next_reopen = 0;  // the earliest time of the next one
  };
  Slot& At(int n);
  std::array<Slot, platform::kPortCount> slots_;
};

// The form runtime's input box: shows `prompt_sjis` under `title_sjis` with an empty entry
// field and returns the typed text on OK, the empty text on Cancel, or nothing when the
// program is ending while the box is open or the host asks for no port (ConnectBox then
// gives up at once, without the box).
using InputBoxFn = std::function<std::optional<std::string>(const std::string& prompt_sjis,
                                                            const std::string& title_sjis)>;
// The input box's title and prompt (Shift-JIS) while the box cannot be reached on COMn.
std::string PortPromptTitle();
std::string PortPrompt(int16_t port_number);

// PortNumber clamped to 1..4.
int16_t ClampPortNumber(int16_t port_number);

// Opens the port of PortNumber, asking for another number with the input box for as long
// as the port is missing, cannot be opened or does not raise clear-to-send, then runs the
// handshake. Sets PortCommand = 1, PortReply = 0, and DeviceMissing = 0 when the box
// identified itself, -1 otherwise. After a failed identification the rest of the answer is
// dropped, so that no reading takes it; after any handshake the first command waits for
// the line to be quiet. Failures are absorbed by the error trap (ErrorCode holds the last
// one); the port stays open for ReadChannel.
void ConnectBox(State& state, BoxLink& link, const InputBoxFn& input_box);

// Sets PortCommand = channel, drops what came unasked, sends 241 + channel to the port of
// PortNumber and waits up to kReadWait for the answer, which goes to PortReply. Returns
// the reading, or nothing when the answer is none; PortReply then keeps its value. All of it
// takes at most kReadingBudget.
//
// Every reading is the answer to its own command, one byte alone: no other byte came in the
// read wait before it (but a line's echo) and none follows it within kQuietTime; a byte with
// others about it is no reading, and the line is taken as after bytes that answered no
// command. Bytes waiting before the command are no answer to it: they are dropped. After a command
// that got no answer, no command goes out until its late answer has come (and was dropped) or
// kLateAnswerLimit has passed; after such a command, after a handshake and after bytes that
// answered no command, none goes out until the line has been quiet for kQuietTime. A reading that
// cannot send for these reasons fails as one without an answer does. After a command that got no
// answer, the first answer is no reading: it may be that command's answer, later than
// kLateAnswerLimit. The next reading counts when its answer came within kLateAnswerLimit of the
// first one's command, too soon to be the first one's own late answer; otherwise it is such a first
// answer itself. After bytes that answered no command, answers are no readings until no such byte
// has come for kQuietAgain; when they keep coming (again within kStrayMemory) the line is
// unreliable, and the diagnostics hear when it becomes so and when it is quiet again.
//
// A line that echoes sends the command back before the answer. It shows itself by a first
// byte equal to the command with another right behind it, or by an answer that was the
// command's byte followed by a byte found waiting before the next command; on such a line
// a first byte equal to the command, followed by another within the wait, is the echo and
// the second is the answer.
//
// The link is lost when the port could not be used or no reading was answered for
// kLostAfter: DeviceMissing becomes -1, the port closes, and from then on each reading, at
// most once per kReopenSpacing, reopens the port and runs the handshake, each of its waits
// kReadWait long. Only when the box identified itself do readings count again
// (DeviceMissing = 0), from the reading after the handshake on; until then they fail. The
// link's diagnostics hear of each loss and each return.
std::optional<uint8_t> ReadChannel(State& state, BoxLink& link, int16_t channel);

}  // namespace core
