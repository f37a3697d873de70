// SPDX-License-Identifier: GPL-2.0-or-later
// What each address may do, on a clock of the test's own; and the frames a viewer sends,
// counted from its bytes.
#include "host/share/fair_share.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace share {
namespace {

using namespace std::chrono_literals;

constexpr Address kA = 0x7f000002;  // 127.0.0.2
constexpr Address kB = 0x7f000003;

TEST(AddressLedgerTest, AnAddressHoldsItsShareOfConnectionsAndNoMore) {
  AddressLedger ledger;
  const Clock::time_point t0{};
  for (int i = 0; i < FairLimits{}.pending_per_address; ++i) {
    ASSERT_TRUE(ledger.Connect(kA, t0).allowed) << i;
  }
  Verdict over = ledger.Connect(kA, t0);
  EXPECT_FALSE(over.allowed);
  EXPECT_EQ(over.wait, 0ms);                    // not a wait: room comes when one of its own ends
  EXPECT_TRUE(ledger.Connect(kB, t0).allowed);  // another address is not held up
  ledger.Release(kA);
  EXPECT_TRUE(ledger.Connect(kA, t0).allowed);
  // Releasing more than was counted (a viewer's end after its handover) counts nothing.
  for (int i = 0; i < 20; ++i) ledger.Release(kB);
  EXPECT_EQ(ledger.Pending(kB), 0);
}

TEST(AddressLedgerTest, TheRequestBudgetIsSpentAndRefilledOverTheMinute) {
  FairLimits limits;
  limits.requests_per_minute = 60;
  AddressLedger ledger(limits);
  const Clock::time_point t0{};
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(ledger.Request(kA, t0).allowed) << i;
  Verdict spent = ledger.Request(kA, t0);
  EXPECT_FALSE(spent.allowed);
  EXPECT_GE(spent.wait, 900ms);  // one request a second comes back
  EXPECT_LE(spent.wait, 1000ms);
  EXPECT_TRUE(ledger.Request(kB, t0).allowed);
  EXPECT_FALSE(ledger.Request(kA, t0 + 500ms).allowed);
  EXPECT_TRUE(ledger.Request(kA, t0 + 1100ms).allowed);
  // A quiet minute gives the whole budget back, and no more.
  int allowed = 0;
  for (int i = 0; i < 100; ++i) allowed += ledger.Request(kA, t0 + 600s).allowed ? 1 : 0;
  EXPECT_EQ(allowed, 60);
}

TEST(AddressLedgerTest, WrongCodesCostAGrowingWaitThenAMinuteOfNothing) {
  FairLimits limits;  // the share's own: n seconds after the n-th, out after the 10th
  AddressLedger ledger(limits);
  Clock::time_point now{};
  for (int n = 1; n < limits.wrong_codes_for_lockout; ++n) {
    ASSERT_TRUE(ledger.Request(kA, now).allowed) << n;
    ledger.WrongCode(kA, now);
    Verdict waiting = ledger.Request(kA, now + std::chrono::seconds(n) - 10ms);
    EXPECT_FALSE(waiting.allowed) << n;
    EXPECT_LE(waiting.wait, 10ms) << n;
    EXPECT_TRUE(ledger.Connect(kA, now).allowed) << n;  // a wait still lets it connect
    ledger.Release(kA);
    now += std::chrono::seconds(n);
  }
  // Nine in 36 seconds: the tenth shuts the address out, connections too, for a minute.
  ASSERT_LT(now, Clock::time_point{} + kWrongCodeWindow);
  ledger.WrongCode(kA, now);
  EXPECT_FALSE(ledger.Connect(kA, now + 59s).allowed);
  EXPECT_FALSE(ledger.Request(kA, now + 59s).allowed);
  EXPECT_TRUE(ledger.Connect(kB, now).allowed);
  EXPECT_TRUE(ledger.Connect(kA, now + 60s).allowed);
  EXPECT_TRUE(ledger.Request(kA, now + 60s).allowed);
  // Then it starts again from one second.
  ledger.WrongCode(kA, now + 60s);
  EXPECT_TRUE(ledger.Request(kA, now + 61s).allowed);
}

TEST(AddressLedgerTest, WrongCodesOlderThanAMinuteAreForgiven) {
  AddressLedger ledger;
  Clock::time_point now{};
  // One wrong code a minute never adds up: the wait stays one second.
  for (int i = 0; i < 30; ++i, now += 61s) {
    ASSERT_TRUE(ledger.Request(kA, now).allowed) << i;
    ledger.WrongCode(kA, now);
    EXPECT_TRUE(ledger.Request(kA, now + 1s).allowed) << i;
  }
}

TEST(AddressLedgerTest, AnAddressIsSuspectForAMinuteAfterAWrongCodeOrAConnectionThatNeverAsked) {
  AddressLedger ledger;
  const Clock::time_point t0{};
  EXPECT_FALSE(ledger.Suspect(kA, t0));
  ledger.WrongCode(kA, t0);
  ledger.Stuck(kB, t0 + 30s);
  EXPECT_TRUE(ledger.Suspect(kA, t0 + 59s));
  EXPECT_FALSE(ledger.Suspect(kA, t0 + 60s));
  EXPECT_TRUE(ledger.Suspect(kB, t0 + 89s));
  EXPECT_FALSE(ledger.Suspect(kB, t0 + 90s));
  // Shut out is suspect for as long.
  FairLimits limits;
  limits.wrong_codes_for_lockout = 1;
  limits.lockout = 120s;
  AddressLedger strict(limits);
  strict.WrongCode(kA, t0);
  EXPECT_TRUE(strict.Suspect(kA, t0 + 119s));
  EXPECT_FALSE(strict.Suspect(kA, t0 + 120s));
}

TEST(AddressLedgerTest, QuietAddressesAreForgottenOnesInUseAreNot) {
  AddressLedger ledger;
  const Clock::time_point t0{};
  for (Address a = 1; a <= 1000; ++a) (void)ledger.Request(a, t0);
  ASSERT_TRUE(ledger.Connect(kA, t0).allowed);
  EXPECT_EQ(ledger.Size(), 1001u);
  (void)ledger.Request(kB, t0 + 61s);
  EXPECT_EQ(ledger.Size(), 2u);  // kA still holds a connection, kB was just seen
  EXPECT_EQ(ledger.Pending(kA), 1);
}

TEST(TallyTest, SaysWhereMostCameFromFirst) {
  Tally tally;
  EXPECT_TRUE(tally.Empty());
  tally.Add(0x7f000003, 12);
  tally.Add(0x7f000002, 40);
  for (Address a = 0x0a000001; a < 0x0a000001 + 6; ++a) tally.Add(a);
  EXPECT_EQ(tally.Total(), 58);
  EXPECT_EQ(tally.Where(3), "127.0.0.2 (40), 127.0.0.3 (12), 10.0.0.1 (1) and 5 more");
  EXPECT_EQ(tally.Where(8).find(" more"), std::string::npos);
  tally.Clear();
  EXPECT_TRUE(tally.Empty());
  EXPECT_EQ(tally.Where(), "");
}

// A client's frame: opcode, payload, masked as a browser sends it.
std::string Frame(uint8_t first, size_t length) {
  std::string frame(1, static_cast<char>(first));
  if (length < 126) {
    frame += static_cast<char>(0x80 | length);
  } else if (length < 65536) {
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>(length >> 8);
    frame += static_cast<char>(length & 0xff);
  } else {
    frame += static_cast<char>(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>(length >> shift);
  }
  frame += std::string("\x12\x34\x56\x78", 4);
  frame += std::string(length, '\x7e');  // a payload byte that looks like a length
  return frame;
}

TEST(FrameCounterTest, EveryKindOfFrameIsCountedHoweverTheBytesArrive) {
  struct Case {
    std::string name;
    std::string bytes;
    uint64_t frames;
  };
  const Case cases[] = {
      {"ping", Frame(0x89, 0), 1},
      {"pong with payload", Frame(0x8a, 4), 1},
      {"close", Frame(0x88, 2), 1},
      {"empty continuations", Frame(0x01, 0) + Frame(0x00, 0) + Frame(0x00, 0) + Frame(0x80, 0), 4},
      {"a text message in two frames", Frame(0x01, 3) + Frame(0x80, 5), 2},
      {"16-bit length", Frame(0x82, 300) + Frame(0x89, 0), 2},
      {"64-bit length", Frame(0x82, 70000) + Frame(0x89, 1), 2},
  };
  const Clock::time_point t0{};
  for (const Case& c : cases) {
    // Whole, and a byte at a time: the same frames.
    FrameCounter whole(t0);
    ASSERT_TRUE(whole.Feed(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), t0));
    EXPECT_EQ(whole.Frames(), c.frames) << c.name;
    FrameCounter bytewise(t0);
    for (char b : c.bytes) {
      const uint8_t byte = static_cast<uint8_t>(b);
      ASSERT_TRUE(bytewise.Feed(&byte, 1, t0));
    }
    EXPECT_EQ(bytewise.Frames(), c.frames) << c.name;
  }
}

TEST(FrameCounterTest, AViewerOverItsLimitIsToldSoAndOneWithinItIsNot) {
  const std::string ping = Frame(0x89, 0);
  const Clock::time_point t0{};
  // A flood of empty frames at once: within the burst, then over it.
  FrameCounter flood(t0);
  int taken = 0;
  while (flood.Feed(reinterpret_cast<const uint8_t*>(ping.data()), ping.size(), t0)) ++taken;
  EXPECT_EQ(taken, kViewerFrameBurst);
  // Pongs at the steady rate go on for ever (here an hour).
  FrameCounter steady(t0);
  Clock::time_point now = t0;
  const auto every = std::chrono::milliseconds(1000 / kViewerFramesPerSecond);
  for (int i = 0; i < 3600 * kViewerFramesPerSecond; ++i, now += every) {
    ASSERT_TRUE(steady.Feed(reinterpret_cast<const uint8_t*>(ping.data()), ping.size(), now)) << i;
  }
}

}  // namespace
}  // namespace share
