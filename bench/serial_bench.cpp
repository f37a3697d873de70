// SPDX-License-Identifier: GPL-2.0-or-later
// One reading over a pseudo-terminal: send 242 to the simulated box's server and receive
// its byte, through the POSIX serial port. On a real line at 9600 baud the two bytes alone
// take 2 x 10 bits / 9600 = 2.08 ms.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/posix_serial.h"
#include "sim/faults.h"
#include "sim/pty_server.h"

namespace {

constexpr double kTwoBytesAt9600Ms = 2 * 10 * 1000.0 / 9600;

void BM_ReadingThroughPseudoTerminal(benchmark::State& state) {
  auto started = sim::PtyServer::Start([](double) { return uint8_t{100}; }, sim::Faults{}, "");
  if (!started.ok()) {
    state.SkipWithError(started.error().c_str());
    return;
  }
  std::unique_ptr<sim::PtyServer> server = std::move(*started);
  platform::PosixSerial port;
  if (port.Open(server->DevicePath()) != 0) {
    state.SkipWithError("cannot open the pseudo-terminal");
    return;
  }
  int64_t missed = 0;
  for (auto _ : state) {
    if (port.SendByte(242) != 0 || !port.ReadByte(1000 * platform::kNanosPerMilli).byte) ++missed;
  }
  state.counters["missed"] = static_cast<double>(missed);
  state.counters["line_9600_ms"] = kTwoBytesAt9600Ms;
}
BENCHMARK(BM_ReadingThroughPseudoTerminal)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
