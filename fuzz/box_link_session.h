// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A session of the box link against ports whose every answer comes from a byte string:
// ConnectBox, then a few ReadChannel calls on a virtual clock. The fuzz target runs it on
// its input and checks the properties; the regression tests replay kept inputs through it.
//
// The input is read front to back, one byte per decision, in the order the link asks:
//   2 bytes   the PortNumber before the connection (int16, little-endian)
//   Open      0 works, 1 no such device (68), 2 permission denied (70), 3 other failure (75)
//   Reopen    as Open
//   Send      0 works, 1 clear-to-send never comes (24, after the wait), 2 the device fails
//             and closes (57), 3 the port was closed just before (52), otherwise works
//   ReadByte  0 no byte (after the timeout), 1 the device fails and closes (57), 2 the port
//             was closed just before (52), 3 the next byte is the answer, otherwise the byte
//             itself is the answer (so "PIRUN1" in the input answers a handshake); a
//             reading's answer is followed by the read that watches the line stay quiet
//   input box a length byte (at most 32 used), then that many bytes of answer; the length
//             byte 255 closes the program while the box is open (no answer at all)
//   then      a count of readings (0..7), each: a clock step (x 20 ms), an unplug byte (1 in
//             4 values closes the port), the channel (0..14)
// The end of the input reads as zeros. After kMaxAsks questions the ports stop failing
// and the input box names one of them, so ConnectBox always ends.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/box_link.h"
#include "core/state.h"
#include "messages/diagnostics.h"
#include "platform/clock.h"
#include "platform/port_provider.h"
#include "platform/serial_port.h"
#include "tests/support/fake_serial.h"

namespace fuzz {

inline constexpr int kMaxAsks = 12;

// The index into COM1..COM4 of a port number, for looking at the port ConnectBox chose.
inline int ClampPortIndex(int16_t port_number) {
  return port_number < 1                      ? 0
         : port_number > platform::kPortCount ? platform::kPortCount - 1
                                              : port_number - 1;
}

class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  uint8_t Take() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::optional<std::string> TakeText() {
    const uint8_t length = Take();
    if (length == 255) return std::nullopt;
    std::string text(length % 33, '\0');
    for (char& c : text) c = static_cast<char>(Take());
    return text;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A fake port whose every outcome is decided by the input.
class FuzzPort : public support::FakeSerial {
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
    if (result == 0) answered_at_send = answered.size();
    return result;
  }

  platform::ReadResult ReadByte(platform::Nanos timeout) override {
    const uint8_t how = input_.Take();
    if (how == 1) fail_io = platform::kDeviceIoError;
    if (how == 2) Close();
    if (how == 3) input.push_back(input_.Take());
    if (how > 3) input.push_back(how);
    const platform::ReadResult result = FakeSerial::ReadByte(timeout);
    fail_io = 0;
    input.clear();  // a byte offered to a closed port is lost
    if (result.timed_out()) clock_.Advance(timeout);
    if (result.byte) answered += static_cast<char>(*result.byte);
    return result;
  }

  std::string answered;                       // every byte ReadByte gave, in order
  std::size_t answered_at_send = 0;           // answered.size() at the last byte sent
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

// What one ReadChannel call did.
struct BoxReading {
  int16_t channel = 0;
  bool got = false;
  int16_t reply_before = 0;
  int16_t reply_after = 0;
  int16_t command_after = 0;
  platform::Nanos took = 0;             // on the virtual clock
  std::size_t answered = 0;             // bytes the port gave during the call
  std::size_t answered_after_send = 0;  // of them, those after the call's last byte sent
  uint8_t last_answer = 0;              // the port's last answered byte, if any
  uint8_t last_sent = 0;                // the port's last sent byte, if any
};

// What a whole session did.
struct BoxSession {
  core::State state;  // at the end
  core::State after_connect;
  int asks = 0;
  bool prompts_right = true;  // every question showed the title and prompt of its port
  bool ended = false;         // the program ended while the input box was open
  int open_ports_after_connect = 0;
  bool connected_port_open = false;
  std::string connected_port_answers;  // every byte the port of PortNumber gave in ConnectBox
  std::vector<BoxReading> readings;
  std::array<std::vector<platform::Nanos>, platform::kPortCount> reopen_times;
};

// What the link says is not what a session checks.
struct Unheard final : messages::Diagnostics {
  void Tell(const messages::MessageKind&, std::vector<std::string>) override {}
};

inline BoxSession RunBoxSession(const uint8_t* data, std::size_t size) {
  BoxSession session;
  Input input(data, size);
  platform::VirtualClock clock;
  platform::PortProvider ports;
  Unheard unheard;
  core::BoxLink link(ports, clock, unheard);
  bool calm = false;
  std::array<FuzzPort, platform::kPortCount> com = {
      FuzzPort(input, clock, calm), FuzzPort(input, clock, calm), FuzzPort(input, clock, calm),
      FuzzPort(input, clock, calm)};
  for (int n = 1; n <= platform::kPortCount; ++n) {
    ports.SetPort(n, com[static_cast<std::size_t>(n - 1)]);
  }

  core::State& state = session.state;
  state.PortNumber = static_cast<int16_t>(input.Take() | (input.Take() << 8));
  const core::InputBoxFn input_box = [&](const std::string& prompt,
                                         const std::string& title) -> std::optional<std::string> {
    if (title != core::PortPromptTitle() || prompt != core::PortPrompt(state.PortNumber)) {
      session.prompts_right = false;
    }
    if (++session.asks < kMaxAsks) {
      std::optional<std::string> answer = input.TakeText();
      if (!answer) session.ended = true;
      return answer;
    }
    calm = true;
    return std::to_string(1 + input.Take() % platform::kPortCount);
  };
  core::ConnectBox(state, link, input_box);
  calm = false;
  session.after_connect = state;
  for (const FuzzPort& port : com) session.open_ports_after_connect += port.IsOpen();
  FuzzPort& port = com[static_cast<std::size_t>(ClampPortIndex(state.PortNumber))];
  session.connected_port_open = port.IsOpen();
  session.connected_port_answers = port.answered;

  const int readings = input.Take() % 8;
  for (int i = 0; i < readings; ++i) {
    clock.Advance(input.Take() * 20 * platform::kNanosPerMilli);
    if (input.Take() % 4 == 1) port.Close();
    BoxReading reading;
    reading.channel = static_cast<int16_t>(input.Take() % 15);
    reading.reply_before = state.PortReply;
    const std::size_t answered_before = port.answered.size();
    const platform::Nanos start = clock.Now();
    reading.got = core::ReadChannel(state, link, reading.channel).has_value();
    reading.took = clock.Now() - start;
    reading.reply_after = state.PortReply;
    reading.command_after = state.PortCommand;
    reading.answered = port.answered.size() - answered_before;
    reading.answered_after_send =
        port.answered.size() - std::max(answered_before, port.answered_at_send);
    if (!port.answered.empty()) reading.last_answer = static_cast<uint8_t>(port.answered.back());
    if (!port.sent.empty()) reading.last_sent = port.sent.back();
    session.readings.push_back(reading);
  }
  for (int n = 0; n < platform::kPortCount; ++n) {
    session.reopen_times[static_cast<std::size_t>(n)] =
        com[static_cast<std::size_t>(n)].reopen_times;
  }
  return session;
}

}  // namespace fuzz
