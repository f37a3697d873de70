// SPDX-License-Identifier: GPL-2.0-or-later
// The box link against ports whose every answer comes from the fuzz input (the encoding is
// described in box_link_session.h): ConnectBox, then a few ReadChannel calls on a virtual
// clock, and the properties every session must have.

#include <cstddef>
#include <cstdint>

#include "core/box_link.h"
#include "fuzz/box_link_session.h"
#include "fuzz/fuzz_check.h"
#include "platform/clock.h"
#include "platform/port_provider.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const fuzz::BoxSession session = fuzz::RunBoxSession(data, size);
  const core::State& connected = session.after_connect;

  FUZZ_CHECK(session.asks <= fuzz::kMaxAsks);
  FUZZ_CHECK(session.prompts_right);
  FUZZ_CHECK(connected.PortNumber >= 1 && connected.PortNumber <= platform::kPortCount);
  FUZZ_CHECK(connected.PortCommand == 1 && connected.PortReply == 0);
  FUZZ_CHECK(connected.DeviceMissing == 0 || connected.DeviceMissing == -1);
  // Only the port of the current number is ever left open.
  FUZZ_CHECK(session.open_ports_after_connect <= 1);
  if (session.open_ports_after_connect == 1) FUZZ_CHECK(session.connected_port_open);
  // A program that ends while the input box is open sends no handshake.
  if (session.ended) FUZZ_CHECK(connected.DeviceMissing == -1);
  if (connected.DeviceMissing == 0) {
    FUZZ_CHECK(session.connected_port_answers.ends_with(core::kBoxIdentification));
  }

  for (const fuzz::BoxReading& reading : session.readings) {
    // A reading never holds the program up for long, whatever the port does.
    FUZZ_CHECK(reading.took <= core::kReadingBudget);
    FUZZ_CHECK(reading.command_after == reading.channel);
    if (reading.got) {
      // The answer came after the command: no byte from before it is ever a reading.
      FUZZ_CHECK(reading.answered_after_send >= 1);
      FUZZ_CHECK(reading.reply_after == reading.last_answer);
      FUZZ_CHECK(reading.last_sent == 241 + reading.channel);
    } else {
      FUZZ_CHECK(reading.reply_after == reading.reply_before);
    }
  }
  // Reopening is spaced out on the clock.
  for (const auto& times : session.reopen_times) {
    for (std::size_t i = 1; i < times.size(); ++i) {
      FUZZ_CHECK(times[i] - times[i - 1] >= core::kReopenSpacing);
    }
  }
  return 0;
}
