#include "core/box_link.h"

#include <cmath>

#include "core/error_trap.h"
#include "core/number_text.h"
#include "platform/serial_port.h"

namespace core {
namespace {

static_assert(platform::kDeviceTimeout == kErrDeviceTimeout);
static_assert(platform::kChannelNotOpen == kErrBadFileNumber);
static_assert(platform::kDeviceUnavailable == kErrDeviceUnavailable);

// "「ぴるん」がつながっていません！"
constexpr char kTitle[] =
    "\x81\x75\x82\xd2\x82\xe9\x82\xf1\x81\x76\x82\xaa\x82\xc2\x82\xc8\x82\xaa\x82\xc1\x82\xc4"
    "\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81\x49";
// "  「ピルン」が接続してあるシリアルポート番号を入力して下さい。"
constexpr char kPromptEnterPort[] =
    "\x20\x20\x81\x75\x83\x73\x83\x8b\x83\x93\x81\x76\x82\xaa\x90\xda\x91\xb1\x82\xb5\x82\xc4"
    "\x82\xa0\x82\xe9\x83\x56\x83\x8a\x83\x41\x83\x8b\x83\x7c\x81\x5b\x83\x67\x94\xd4\x8d\x86"
    "\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2\x81\x42";
// "現在のシリアルポート番号は"
constexpr char kPromptCurrentPort[] =
    "\x8c\xbb\x8d\xdd\x82\xcc\x83\x56\x83\x8a\x83\x41\x83\x8b\x83\x7c\x81\x5b\x83\x67\x94\xd4"
    "\x8d\x86\x82\xcd";
// "です。"
constexpr char kPromptIs[] = "\x82\xc5\x82\xb7\x81\x42";
// "  または、「ぴるん」の電源を確認して下さい。"
constexpr char kPromptCheckPower[] =
    "\x20\x20\x82\xdc\x82\xbd\x82\xcd\x81\x41\x81\x75\x82\xd2\x82\xe9\x82\xf1\x81\x76\x82\xcc"
    "\x93\x64\x8c\xb9\x82\xf0\x8a\x6d\x94\x46\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2\x81\x42";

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

}  // namespace

std::string PortPromptTitle() {
  return kTitle;
}

std::string PortPrompt(int16_t port_number) {
  return std::string(kPromptEnterPort) + kPromptCurrentPort + NumberText(port_number) + kPromptIs +
         "\r" + kPromptCheckPower;
}

int16_t ClampPortNumber(int16_t port_number) {
  if (port_number < 1) return 1;
  if (port_number > platform::kPortCount) return platform::kPortCount;
  return port_number;
}

void ConnectBox(State& state, platform::PortProvider& ports, const InputBoxFn& input_box) {
  state.PortCommand = 1;
  state.PortReply = 0;
  state.DeviceMissing = -1;
  ErrorTrap trap(state);

  platform::SerialPort* port = nullptr;
  for (;;) {
    state.ErrorCode = 0;
    state.PortNumber = ClampPortNumber(state.PortNumber);
    platform::SerialPort& tried = ports.Port(state.PortNumber);
    // Only one port is ever left open: the one of the current number.
    if (port != nullptr && port != &tried) port->Close();
    port = &tried;
    trap.Record(static_cast<int16_t>(port->Open(ports.Device(state.PortNumber))));
    trap.Record(static_cast<int16_t>(port->SendByte(0)));
    if (!AsksForPort(state.ErrorCode)) break;
    const std::optional<std::string> answer =
        input_box(PortPrompt(state.PortNumber), PortPromptTitle());
    if (!answer) return;  // the program is ending: no port, no handshake
    if (!answer->empty()) state.PortNumber = AnswerToPortNumber(*answer);
  }

  for (const uint8_t byte : {0, 0, 255}) trap.Record(static_cast<int16_t>(port->SendByte(byte)));
  for (int i = 0; i < kIdentificationLength; ++i) {
    const platform::ReadResult reply = port->ReadByte(kReadWait);
    trap.Record(static_cast<int16_t>(reply.error));
    if (!reply.byte || *reply.byte != static_cast<uint8_t>(kBoxIdentification[i])) return;
  }
  state.DeviceMissing = 0;
}

bool ReadChannel(State& state, platform::PortProvider& ports, int16_t channel) {
  state.PortCommand = channel;
  const int16_t n = ClampPortNumber(state.PortNumber);
  platform::SerialPort& port = ports.Port(n);
  if (!port.IsOpen()) {
    if (!ports.TakeReopenTurn(n) || port.Reopen() != 0) return false;
  }
  // A box that is there raises clear-to-send at once; waiting the full second of the
  // start-up would stall every reading while it is switched off.
  if (port.Send(static_cast<uint8_t>(241 + channel), kReadWait) != 0) return false;
  const platform::ReadResult reply = port.ReadByte(kReadWait);
  if (!reply.byte) return false;
  state.PortReply = *reply.byte;
  return true;
}

}  // namespace core
