// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/web/web_serial_port.h"

#include <emscripten.h>

#include "host/web/page_interface.h"

namespace host {

namespace {

// clang-format off
EM_ASYNC_JS(int, ondokei_serial_open, (int n), {
  return await ondokeiPage.serial.open(n);
});
EM_JS(void, ondokei_serial_close, (int n), {
  ondokeiPage.serial.close(n);
});
EM_JS(int, ondokei_serial_is_open, (int n), {
  return ondokeiPage.serial.isOpen(n) ? 1 : 0;
});
EM_ASYNC_JS(int, ondokei_serial_send, (int n, int byte, double cts_wait_ms), {
  return await ondokeiPage.serial.send(n, byte, cts_wait_ms);
});
EM_ASYNC_JS(int, ondokei_serial_read, (int n, double timeout_ms), {
  return await ondokeiPage.serial.read(n, timeout_ms);
});
EM_JS(int, ondokei_serial_drop, (int n), {
  return ondokeiPage.serial.drop(n);
});
// clang-format on

double Millis(platform::Nanos t) {
  // The cast comes before the division so that a part of a millisecond survives: 1,500,000 ns
  // gives 1.5.
  return static_cast<double>(t) / platform::kNanosPerMilli;
}

}  // namespace

WebSerialPort::~WebSerialPort() {
  Close();
}

int WebSerialPort::Open(const std::string&) {
  // Set whatever the outcome, so Reopen may try again after a failed Open.
  opened_before_ = true;
  return ondokei_serial_open(n_);
}

int WebSerialPort::Reopen() {
  if (!opened_before_) return platform::kChannelNotOpen;
  return ondokei_serial_open(n_);
}

void WebSerialPort::Close() {
  ondokei_serial_close(n_);
}

bool WebSerialPort::IsOpen() const {
  return ondokei_serial_is_open(n_) != 0;
}

int WebSerialPort::Send(uint8_t byte, platform::Nanos clear_to_send_wait) {
  // Taken before the call, since the clock may run on while the page waits; added afterwards, a 50
  // ms wait could count as 100.
  const platform::Nanos deadline = clock_.Now() + clear_to_send_wait;
  const int error = ondokei_serial_send(n_, byte, Millis(clear_to_send_wait));
  if (error == platform::kDeviceTimeout) clock_.SleepUntil(deadline);
  return error;
}

platform::ReadResult WebSerialPort::ReadByte(platform::Nanos timeout) {
  const platform::Nanos deadline = clock_.Now() + timeout;
  const int result = ondokei_serial_read(n_, Millis(timeout));
  // Zero is a byte like the others; only negative results are codes.
  if (result >= 0) return {.byte = static_cast<uint8_t>(result), .error = 0};
  // Tested before the decoding below, which would turn this marker into an error number.
  if (result == kPageReadTimedOut) {
    clock_.SleepUntil(deadline);
    return {};
  }
  // The page packs error e as kPageReadErrorBase - e, so the same subtraction unpacks it: base - 5
  // gives 5.
  return {.byte = std::nullopt, .error = kPageReadErrorBase - result};
}

int WebSerialPort::DropInput() {
  // A plain call, not an awaited one: it doesn't suspend the program or move the clock.
  return ondokei_serial_drop(n_);
}

}  // namespace host
