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
#include "platform/clock.h"
#include "platform/diagnostics.h"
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

// How many times the input is watched for a read wait when bytes keep coming unasked
// before a command (a burst, the rest of an answer), before the command goes out anyway.
inline constexpr int kQuietRounds = 8;

// What the link keeps about one port from one reading to the next.
struct LinkWatch {
  bool lost = false;        // readings count again only after the box identified itself
  bool answered = false;    // the box has answered since the link was last lost
  bool unanswered = false;  // the last reading got no answer
  platform::Nanos unanswered_since = 0;  // the first reading of the current run without an answer
  bool answer_was_command = false;       // the last answer was the byte of its own command
  bool echoes = false;                   // the line sends each command back before the answer
};

// The link to the box on each of COM1..COM4: the ports that `ports` hands out, with what the
// link remembers of each between readings, on the program's clock.
class BoxLink {
 public:
  // `ports` and `clock` must outlive this.
  BoxLink(platform::PortProvider& ports, const platform::Clock& clock)
      : ports_(ports), clock_(clock) {}
  BoxLink(const BoxLink&) = delete;
  BoxLink& operator=(const BoxLink&) = delete;

  // Where the box lost and found again is said (not owned, must outlive this); without one
  // it goes nowhere.
  void SetDiagnostics(platform::Diagnostics& diagnostics) { diagnostics_ = &diagnostics; }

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
  void Tell(const platform::MessageKind& kind, std::vector<std::string> values) {
    if (diagnostics_ != nullptr) diagnostics_->Tell(kind, std::move(values));
  }

 private:
  platform::PortProvider& ports_;
  const platform::Clock& clock_;
  platform::Diagnostics* diagnostics_ = nullptr;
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
// program is ending while the box is open (ConnectBox then gives up at once).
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
// dropped, so that no reading takes it. Failures are absorbed by the error trap (ErrorCode
// holds the last one); the port stays open for ReadChannel.
void ConnectBox(State& state, BoxLink& link, const InputBoxFn& input_box);

// Sets PortCommand = channel, drops what came unasked, sends 241 + channel to the port of
// PortNumber and waits up to kReadWait for the answer, which goes to PortReply. Returns
// whether an answer came; when none came, PortReply keeps its value.
//
// A line that echoes sends the command back before the answer. It shows itself by a first
// byte equal to the command with another right behind it, or by an answer that was the
// command's byte followed by a byte found waiting before the next command; on such a line
// a first byte equal to the command, followed by another within the wait, is the echo and
// the second is the answer.
//
// Bytes waiting before the command are no answer to it: they are dropped, and while they
// keep coming, or when the last command went unanswered (its answer may still be on the
// way), the line is first watched until it has been quiet for kReadWait (at most
// kQuietRounds times).
//
// The link is lost when the port could not be used or no reading was answered for
// kLostAfter: DeviceMissing becomes -1, the port closes, and from then on each reading, at
// most once per kReopenSpacing, reopens the port and runs the handshake, each of its waits
// kReadWait long. Only when the box identified itself do readings count again
// (DeviceMissing = 0); until then they fail. The link's diagnostics hear of each loss and
// each return.
bool ReadChannel(State& state, BoxLink& link, int16_t channel);

}  // namespace core
