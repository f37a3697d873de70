// SPDX-License-Identifier: GPL-2.0-or-later
#include "sim/scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "core/sensor_tables.h"
#include "sim/box_engine.h"
#include "sim/faults.h"

namespace sim {
namespace {

// The loop walks the curve second by second and carries the last value in `previous`, so each
// value is checked against the one before it. After the loop `previous` holds the temperature at
// 3600 s, which the final check uses.
TEST(ScenarioTest, HeatingReachesNinetyWithinTenMinutesAndNeverBoilsOver) {
  double previous = HeatingTemperature(0);
  EXPECT_NEAR(previous, 20, 0.5);
  double at_ten_minutes = 0;
  for (double s = 1; s <= 3600; s += 1) {
    const double t = HeatingTemperature(s);
    EXPECT_GE(t, previous) << s;  // a heater only warms
    EXPECT_LT(t, 100) << s;
    // Whole seconds are exact in a double, so this comparison hits once.
    if (s == 600) at_ten_minutes = t;
    previous = t;
  }
  EXPECT_GT(at_ten_minutes, 90);
  // About 0.35 degrees a second at first, as 300 W give 200 ml of water.
  EXPECT_NEAR(HeatingTemperature(10) - HeatingTemperature(0), 3.5, 0.3);
  EXPECT_GT(previous, 98);
}

// The cooling curve nears 21 degrees from above: after ten hours it must still be over 21, yet
// within 0.1 of it. The ice stays at exactly 0 for at least the first 300 s before it warms.
TEST(ScenarioTest, CoolingIceAndRoomStayNearTheRoom) {
  EXPECT_NEAR(CoolingTemperature(0), 80, 0.01);
  EXPECT_LT(CoolingTemperature(600), CoolingTemperature(60));
  EXPECT_GT(CoolingTemperature(36000), 21);
  EXPECT_NEAR(CoolingTemperature(36000), 21, 0.1);
  EXPECT_EQ(IceTemperature(0), 0);
  EXPECT_EQ(IceTemperature(300), 0);
  EXPECT_GT(IceTemperature(1200), 5);
  EXPECT_LT(IceTemperature(36000), 21.01);
  for (double s = 0; s <= 7200; s += 30) {
    EXPECT_NEAR(RoomTemperature(s), 21, 1) << s;
  }
}

TEST(ScenarioTest, TemperatureToByteRoundTripsThroughTheAirTable) {
  const core::SensorTable& air = core::BuiltInAirTable();
  // A step of 0.25 is exact in binary, so the sweep gathers no rounding error and reaches 120
  // itself. The table holds discrete temperatures, so the nearest entry may miss by up to one
  // degree.
  for (double t = -40; t <= 120; t += 0.25) {
    const uint8_t b = ByteForTemperature(air, t);
    EXPECT_LE(std::fabs(air[b] - t), 1.0) << t;
  }
  // Equally near bytes: the lowest wins (bytes 58..60 all read 0 degrees).
  EXPECT_EQ(ByteForTemperature(air, 0), 58);
  EXPECT_EQ(air[ByteForTemperature(air, 21)], 21);
}

TEST(ScenarioTest, BuiltInScenariosByName) {
  const core::SensorTable& air = core::BuiltInAirTable();
  for (const std::string& name : BuiltInScenarioNames()) {
    const platform::Result<Scenario> loaded = LoadScenario(name);
    ASSERT_TRUE(loaded.ok()) << name << loaded.error();
  }
  // A scenario maps seconds to a byte, not to degrees, so the air table turns the byte back before
  // the comparison.
  EXPECT_EQ(air[(*LoadScenario("ice"))(60)], 0);
  EXPECT_GT(air[(*LoadScenario("heating"))(600)], 90);
  EXPECT_FALSE(LoadScenario("no-such-scenario-file").ok());
}

TEST(ScenarioFileTest, ParsesPointsAndReportsBadLines) {
  // Five lines give three points: the comment line and the blank one add none, while a carriage
  // return, leading spaces, a tab and a trailing comment are all tolerated.
  const ParsedScenario good = ParseScenarioFile(
      "# warming up\n"
      "0 100\r\n"
      "\n"
      "  10\t110   # ten seconds later\n"
      "12.5 255\n");
  EXPECT_TRUE(good.problems.empty());
  ASSERT_EQ(good.points.size(), 3u);
  EXPECT_EQ(good.points[1].seconds, 10);
  EXPECT_EQ(good.points[1].byte, 110);
  EXPECT_EQ(good.points[2].seconds, 12.5);

  struct Case {
    std::string text;
    int line;
  };
  const Case bad[] = {
      {"0 100\n5\n", 2},
      {"0 100\n5 6 7\n", 2},
      {"x 100\n", 1},
      {"-1 100\n", 1},
      {"0 256\n", 1},
      {"0 -1\n", 1},
      {"0 1.5\n", 1},
      {"inf 1\n", 1},
      {"nan 1\n", 1},
      {"0 10\n5 10\n5 10\n", 3},
      {"5 10\n1 10\n", 2},
      {"1e999 3\n", 1},
      {"# only a comment\n", 1},
      {"", 1},
      {"0 100\n\x82\xa0 1\n", 2},
  };
  for (const Case& c : bad) {
    const ParsedScenario parsed = ParseScenarioFile(c.text);
    ASSERT_FALSE(parsed.problems.empty()) << c.text;
    EXPECT_EQ(parsed.problems[0].line, c.line) << c.text;
  }
}

TEST(ScenarioFileTest, InterpolatesLinearlyBetweenPoints) {
  // Before the first point and after the last the end values hold: 0 s gives 100 and 99 s gives 0.
  // Between points, 12.5 s is a quarter of the way from 100 to 200, hence 125.
  const std::vector<ScenarioPoint> points = {{10, 100}, {20, 200}, {30, 0}};
  const struct {
    double seconds;
    int byte;
  } cases[] = {{0, 100}, {10, 100}, {15, 150}, {12.5, 125}, {20, 200}, {25, 100}, {99, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(InterpolateScenario(points, c.seconds), c.byte) << c.seconds;
}

TEST(ScenarioFileTest, LoadRefusesAFileWithProblemsNamingTheLine) {
  const std::string path = std::string(ONDOKEI_BINARY_DIR) + "/scenario_test_bad.txt";
  { std::ofstream(path) << "0 10\n1 300\n"; }
  const platform::Result<Scenario> bad = LoadScenario(path);
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().find(path + ":2:"), std::string::npos) << bad.error();
  { std::ofstream(path) << "0 10\n10 20\n"; }
  const platform::Result<Scenario> good = LoadScenario(path);
  ASSERT_TRUE(good.ok()) << good.error();
  // Halfway between 10 at 0 s and 20 at 10 s.
  EXPECT_EQ((*good)(5), 15);
}

TEST(FaultsTest, ParsesEveryFaultAndRefusesOthers) {
  Faults faults;
  // All four texts go into the same `faults`, so each must leave the earlier settings in place.
  for (const char* text : {"silent", "wrong-id", "slow=250", "unplug=5-12.5"}) {
    EXPECT_TRUE(AddFault(text, faults).ok()) << text;
  }
  EXPECT_TRUE(faults.silent);
  EXPECT_TRUE(faults.wrong_id);
  EXPECT_EQ(faults.delay, 250 * platform::kNanosPerMilli);
  // The unplugged span includes its start and excludes its end, which is why `3-3` below, an empty
  // span, is refused.
  EXPECT_FALSE(faults.UnpluggedAt(4.9));
  EXPECT_TRUE(faults.UnpluggedAt(5));
  EXPECT_TRUE(faults.UnpluggedAt(12.4));
  EXPECT_FALSE(faults.UnpluggedAt(12.5));
  for (const char* text :
       {"", "loud", "slow=", "slow=-1", "slow=1.5", "slow=x", "unplug=5", "unplug=5-", "unplug=7-3",
        "unplug=-1-3", "unplug=a-b", "unplug=3-3", "unplug=1-inf"}) {
    Faults f;
    EXPECT_FALSE(AddFault(text, f).ok()) << text;
  }
}

TEST(BoxEngineTest, AnswersTheHandshakeAndTheReadCommand) {
  // The answer to a read command is the time passed in, so 26 s must come back as byte 0x1a.
  Scenario byte_is_seconds = [](double s) { return static_cast<uint8_t>(s); };
  BoxEngine box(byte_is_seconds, Faults{});
  // One box serves every call, so its count of zeros carries over. The third call expects nothing
  // only because the 255 before it cleared that count.
  auto feed = [&](std::initializer_list<uint8_t> bytes, double s) {
    std::string out;
    for (const uint8_t b : bytes) {
      for (const uint8_t a : box.Receive(b, s)) out += static_cast<char>(a);
    }
    return out;
  };
  EXPECT_EQ(feed({0, 0, 0, 255}, 0), "PIRUN1");
  EXPECT_EQ(feed({0, 0, 0, 0, 255}, 0), "PIRUN1");  // a retried first byte does no harm
  EXPECT_EQ(feed({0, 0, 255}, 0), "");              // two zeros are not enough
  // The 242 is answered with 7 and also breaks the run of zeros, so the single 0 after it is too
  // few for the 255.
  EXPECT_EQ(feed({0, 0, 242, 0, 255}, 7), "\x07");  // a read in between starts over
  EXPECT_EQ(feed({242}, 26), "\x1a");
  EXPECT_EQ(feed({241, 243, 1, 255, 17}, 3), "");

  Faults wrong;
  wrong.wrong_id = true;
  BoxEngine impostor(byte_is_seconds, wrong);
  std::string id;
  for (const uint8_t b : {0, 0, 0, 255}) {
    for (const uint8_t a : impostor.Receive(b, 0)) id += static_cast<char>(a);
  }
  EXPECT_EQ(id, kWrongIdentification);

  Faults silent;
  silent.silent = true;
  BoxEngine mute(byte_is_seconds, silent);
  // Each byte is checked by itself, so neither the handshake nor the read command may draw an
  // answer.
  for (const uint8_t b : {0, 0, 0, 255, 242}) EXPECT_TRUE(mute.Receive(b, 0).empty());
}

}  // namespace
}  // namespace sim
