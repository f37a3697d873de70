// The box link against ports whose every answer comes from the fuzz input: ConnectBox, then
// a few ReadChannel calls on a virtual clock.
//
// The input is read front to back, one byte per decision, in the order the link asks:
//   2 bytes   the PortNumber before the connection (int16, little-endian)
//   Open      0 works, 1 no such device (68), 2 permission denied (70), 3 other failure (75)
//   Reopen    as Open
//   Send      0 works, 1 clear-to-send never comes (24, after the wait), 2 the device fails
//             and closes (57), 3 the port was closed just before (52), otherwise works
//   ReadByte  0 no byte (after the timeout), 1 the device fails and closes (57), 2 the port
//             was closed just before (52), 3 the next byte is the answer, otherwise the byte
//             itself is the answer (so "PIRUN1" in the input answers a handshake)
//   input box a length byte (at most 32 used), then that many bytes of answer
//   then      a count of readings (0..7), each: a clock step (x 20 ms), an unplug byte (1 in
//             4 values closes the port), the channel (0..14)
// The end of the input reads as zeros. After kMaxAsks questions the ports stop failing
// and the input box names one of them, so ConnectBox always ends.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/box_link.h"
#include "core/state.h"
#include "fuzz/fuzz_check.h"
#include "platform/clock.h"
#include "platform/fake_serial.h"
#include "platform/port_provider.h"
#include "platform/serial_port.h"

namespace {

constexpr int kMaxAsks = 12;

class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  uint8_t Take() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::string TakeText() {
    std::string text(Take() % 33, '\0');
    for (char& c : text) c = static_cast<char>(Take());
    return text;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A fake port whose every outcome is decided by the input.
class FuzzPort : public platform::FakeSerial {
 public:
  FuzzPort(Input& input, platform::VirtualClock& clock, const bool& calm)
      : input_(input), clock_(clock), calm_(calm) {}

  int Open(const std::string& device) override { return Opened(FakeSerial::Open(device)); }
  int Reopen() override {
    reopen_times.push_back(clock_.Now());
    return FakeSerial::Reopen();  // through Open above
  }

  int Send(uint8_t byte, platform::Nanos clear_to_send_wait) override {
    const uint8_t how = calm_ ? 0 : input_.Take();
    if (how == 1) {
      clear_to_send = false;
      if (IsOpen()) clock_.Advance(clear_to_send_wait);  // a real port waits this long
    }
    if (how == 2) fail_io = platform::kDeviceIoError;
    if (how == 3) Close();
    const int result = FakeSerial::Send(byte, clear_to_send_wait);
    clear_to_send = true;
    fail_io = 0;
    return result;
  }

  platform::ReadResult ReadByte(platform::Nanos timeout) override {
    const uint8_t how = input_.Take();
    if (how == 1) fail_io = platform::kDeviceIoError;
    if (how == 2) Close();
    if (how == 3) replies.push_back(input_.Take());
    if (how > 3) replies.push_back(how);
    const platform::ReadResult result = FakeSerial::ReadByte(timeout);
    fail_io = 0;
    replies.clear();  // a byte offered to a closed port is lost
    if (result.timed_out()) clock_.Advance(timeout);
    if (result.byte) answered += static_cast<char>(*result.byte);
    return result;
  }

  std::string answered;                       // every byte ReadByte gave, in order
  std::vector<platform::Nanos> reopen_times;  // the clock at every Reopen

 private:
  // Turns a successful open into the failure the input asks for.
  int Opened(int result) {
    if (result != 0) return result;
    const uint8_t how = calm_ ? 0 : input_.Take();
    if (how == 0 || how > 3) return 0;
    Close();
    constexpr int kFailures[] = {platform::kDeviceUnavailable, platform::kPermissionDenied,
                                 platform::kPathAccessError};
    return kFailures[how - 1];
  }

  Input& input_;
  platform::VirtualClock& clock_;
  const bool& calm_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Input input(data, size);
  platform::VirtualClock clock;
  platform::PortProvider ports(clock);
  bool calm = false;
  std::array<FuzzPort, platform::kPortCount> com = {
      FuzzPort(input, clock, calm), FuzzPort(input, clock, calm), FuzzPort(input, clock, calm),
      FuzzPort(input, clock, calm)};
  for (int n = 1; n <= platform::kPortCount; ++n) {
    ports.SetPort(n, com[static_cast<std::size_t>(n - 1)]);
  }

  core::State state;
  state.PortNumber = static_cast<int16_t>(input.Take() | (input.Take() << 8));
  int asks = 0;
  const core::InputBoxFn input_box = [&](const std::string& prompt, const std::string& title) {
    FUZZ_CHECK(title == core::PortPromptTitle());
    FUZZ_CHECK(prompt == core::PortPrompt(state.PortNumber));
    if (++asks < kMaxAsks) return input.TakeText();
    calm = true;
    return std::to_string(1 + input.Take() % platform::kPortCount);
  };
  core::ConnectBox(state, ports, input_box);
  calm = false;

  FUZZ_CHECK(asks <= kMaxAsks);
  FUZZ_CHECK(state.PortNumber >= 1 && state.PortNumber <= platform::kPortCount);
  FUZZ_CHECK(state.PortCommand == 1 && state.PortReply == 0);
  FUZZ_CHECK(state.DeviceMissing == 0 || state.DeviceMissing == -1);
  int open_ports = 0;
  for (const FuzzPort& port : com) open_ports += port.IsOpen();
  FUZZ_CHECK(open_ports <= 1);
  FuzzPort& port = com[static_cast<std::size_t>(state.PortNumber - 1)];
  if (open_ports == 1) FUZZ_CHECK(port.IsOpen());
  if (state.DeviceMissing == 0) FUZZ_CHECK(port.answered.ends_with(core::kBoxIdentification));

  const int readings = input.Take() % 8;
  for (int i = 0; i < readings; ++i) {
    clock.Advance(input.Take() * 20 * platform::kNanosPerMilli);
    if (input.Take() % 4 == 1) port.Close();
    const auto channel = static_cast<int16_t>(input.Take() % 15);
    const int16_t reply_before = state.PortReply;
    const std::size_t answered_before = port.answered.size();
    const platform::Nanos start = clock.Now();
    const bool got = core::ReadChannel(state, ports, channel);
    // A reading never holds the program up for long, whatever the port does.
    FUZZ_CHECK(clock.Now() - start <= 2 * core::kReadWait);
    FUZZ_CHECK(state.PortCommand == channel);
    FUZZ_CHECK(got == (port.answered.size() == answered_before + 1));
    if (got) {
      FUZZ_CHECK(state.PortReply == static_cast<uint8_t>(port.answered.back()));
      FUZZ_CHECK(port.sent.back() == 241 + channel);
    } else {
      FUZZ_CHECK(state.PortReply == reply_before);
    }
  }
  // Reopening is spaced out on the clock.
  for (const FuzzPort& p : com) {
    for (std::size_t i = 1; i < p.reopen_times.size(); ++i) {
      FUZZ_CHECK(p.reopen_times[i] - p.reopen_times[i - 1] >= platform::kReopenSpacing);
    }
  }
  return 0;
}
