// SPDX-License-Identifier: GPL-2.0-or-later
#include "sim/sim_port.h"

#include <gtest/gtest.h>

#include "core/box_link.h"
#include "core/sensor_tables.h"
#include "platform/port_provider.h"
#include "tests/support/recording.h"

namespace sim {
namespace {

using platform::kNanosPerMilli;
using platform::Nanos;

constexpr Nanos kSecond = 1000 * kNanosPerMilli;

Scenario ByteIsSeconds() {
  return [](double s) { return static_cast<uint8_t>(s); };
}

Faults Slow(int ms) {
  Faults faults;
  faults.delay = ms * kNanosPerMilli;
  return faults;
}

TEST(SimPortTest, SlowAnswerWithinTheWaitMovesTheVirtualClockToIt) {
  platform::VirtualClock clock(0);
  SimPort port(clock, ByteIsSeconds(), Slow(30));
  ASSERT_EQ(port.Open("sim"), 0);
  clock.Set(7 * kSecond);
  ASSERT_EQ(port.SendByte(242), 0);
  const platform::ReadResult r = port.ReadByte(core::kReadWait);
  ASSERT_TRUE(r.byte);
  EXPECT_EQ(*r.byte, 7);
  EXPECT_EQ(clock.Now(), 7 * kSecond + 30 * kNanosPerMilli);
}

TEST(SimPortTest, AnswerLaterThanTheWaitFailsTheReadAndStaysQueued) {
  platform::VirtualClock clock(0);
  SimPort port(clock, ByteIsSeconds(), Slow(80));
  ASSERT_EQ(port.Open("sim"), 0);
  clock.Set(3 * kSecond);
  ASSERT_EQ(port.SendByte(242), 0);
  EXPECT_TRUE(port.ReadByte(core::kReadWait).timed_out());
  EXPECT_EQ(clock.Now(), 3 * kSecond + 50 * kNanosPerMilli);
  clock.Set(5 * kSecond);
  ASSERT_EQ(port.SendByte(242), 0);
  const platform::ReadResult late = port.ReadByte(core::kReadWait);
  ASSERT_TRUE(late.byte);
  EXPECT_EQ(*late.byte, 3);  // the answer to the first command
  EXPECT_EQ(clock.Now(), 5 * kSecond);
}

TEST(SimPortTest, UnpluggedBoxCannotBeOpenedAndComesBack) {
  platform::VirtualClock clock(0);
  Faults faults;
  faults.unplug = true;
  faults.unplug_from = 1;
  faults.unplug_to = 2;
  SimPort port(clock, ByteIsSeconds(), faults);
  EXPECT_EQ(port.Reopen(), platform::kChannelNotOpen);  // never opened
  ASSERT_EQ(port.Open("sim"), 0);
  clock.Set(1500 * kNanosPerMilli);
  EXPECT_EQ(port.SendByte(242), platform::kDeviceIoError);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.SendByte(242), platform::kChannelNotOpen);
  EXPECT_EQ(port.Reopen(), platform::kDeviceUnavailable);
  clock.Set(2 * kSecond);
  ASSERT_EQ(port.Reopen(), 0);
  ASSERT_EQ(port.SendByte(242), 0);
  EXPECT_EQ(port.ReadByte(core::kReadWait).byte, std::optional<uint8_t>(2));
}

// The box of `ondokei --sim`: on every COM port, on the program's virtual clock.
struct SimBox {
  explicit SimBox(const Faults& faults, Scenario scenario = ByteIsSeconds())
      : port(clock, std::move(scenario), faults) {
    for (int n = 1; n <= 4; ++n) ports.SetPort(n, port);
    state.PortNumber = 1;
  }
  void Connect() {
    core::ConnectBox(state, link, [this](const std::string&, const std::string&) {
      ++asked;
      return std::string();
    });
  }
  platform::VirtualClock clock{0};
  SimPort port;
  platform::PortProvider ports;
  support::RecordingDiagnostics said;
  core::BoxLink link{ports, clock, said};
  core::State state;
  int asked = 0;
};

TEST(SimPortTest, ConnectsAndReadsTheScenarioOnTheProgramClock) {
  const core::SensorTable& air = core::BuiltInAirTable();
  SimBox box(Faults{}, *LoadScenario("heating"));
  box.Connect();
  EXPECT_EQ(box.state.DeviceMissing, 0);
  EXPECT_EQ(box.asked, 0);
  box.clock.Set(600 * kSecond);
  ASSERT_TRUE(core::ReadChannel(box.state, box.link, 1));
  EXPECT_EQ(box.state.PortReply, ByteForTemperature(air, HeatingTemperature(600)));
  EXPECT_EQ(box.clock.Now(), 600 * kSecond);  // a prompt answer costs no time
}

// The handshake gives up after one wait; then the line is watched until it has been quiet
// for one more, dropping what comes, so that a late identification reaches no reading.
TEST(SimPortTest, SilentOrSlowBoxFailsTheHandshakeAfterOneWait) {
  struct Case {
    Faults faults;
    Nanos connected_at;
  };
  for (const Case& c :
       {Case{Faults{.silent = true}, core::kReadWait}, Case{Slow(60), core::kReadWait}}) {
    SimBox box(c.faults);
    box.Connect();
    EXPECT_EQ(box.state.DeviceMissing, -1);
    EXPECT_EQ(box.clock.Now(), c.connected_at);
  }
}

TEST(SimPortTest, ReadingsOfASilentBoxFailAndKeepTheLastValue) {
  SimBox box(Faults{.silent = true});
  box.Connect();
  box.state.PortReply = 42;
  box.clock.Set(10 * kSecond);
  EXPECT_FALSE(core::ReadChannel(box.state, box.link, 1));
  EXPECT_EQ(box.state.PortReply, 42);
  EXPECT_EQ(box.clock.Now(), 10 * kSecond + core::kReadWait);
}

// Every answer 60 ms late, past the read wait: neither the identification nor an earlier
// reading's answer is ever taken for a reading, also when readings follow each other at
// once. Each late answer is dropped before the next command.
TEST(SimPortTest, LateAnswersAreNeverReadings) {
  SimBox box(Slow(60));
  box.Connect();
  ASSERT_EQ(box.state.DeviceMissing, -1);
  for (int i = 0; i < 6; ++i) {
    EXPECT_FALSE(core::ReadChannel(box.state, box.link, 1)) << i;
    EXPECT_EQ(box.state.PortReply, 0) << i;
  }
}

TEST(SimPortTest, DroppingTheInputDropsTheAnswersThatAreDue) {
  platform::VirtualClock clock(0);
  SimPort port(clock, ByteIsSeconds(), Slow(80));
  ASSERT_EQ(port.Open("sim"), 0);
  clock.Set(3 * kSecond);
  ASSERT_EQ(port.SendByte(242), 0);
  clock.Set(3 * kSecond + 79 * kNanosPerMilli);
  EXPECT_EQ(port.DropInput(), 0);  // not here yet
  clock.Set(3 * kSecond + 80 * kNanosPerMilli);
  EXPECT_EQ(port.DropInput(), 1);
  EXPECT_TRUE(port.ReadByte(core::kReadWait).timed_out());
}

}  // namespace
}  // namespace sim
