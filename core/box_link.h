#pragma once
// The link to the interface box Pirun on one of the serial ports COM1..COM4: the start-up
// connection with its handshake, and the read command that every reading goes through.
//
// Wire protocol: the handshake 0, 0, 0, 255 is answered by the six identification bytes;
// the read command 241 + c is answered by one byte, the value of channel c (the program
// reads only channel 1, the temperature sensor, sending 242).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/state.h"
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
// identified itself, -1 otherwise. Failures are absorbed by the error trap (ErrorCode holds
// the last one); the port stays open for ReadChannel.
void ConnectBox(State& state, platform::PortProvider& ports, const InputBoxFn& input_box);

// Sets PortCommand = channel, sends 241 + channel to the port of PortNumber and waits up
// to kReadWait for one byte, which goes to PortReply. Returns whether a byte came; when none
// came or the send failed, PortReply keeps its value. Never blocks for long: a failed send
// returns at once (a send waits at most the port's clear-to-send time, which a box that
// identified itself raises). A port that went away is reopened at the same device, at most
// once per kReopenSpacing, without a new handshake.
bool ReadChannel(State& state, platform::PortProvider& ports, int16_t channel);

}  // namespace core
