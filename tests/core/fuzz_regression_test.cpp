// SPDX-License-Identifier: GPL-2.0-or-later
// Inputs that made a fuzz target fail, kept in tests/data/fuzz_regressions/ and run through
// the reader they broke, with the outcome each must have now. docs/fuzzing.md tells what
// each one found.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/box_link.h"
#include "fuzz/box_link_session.h"
#include "host/headless/script.h"

namespace {

using namespace std::string_literals;

const std::filesystem::path kRegressions =
    std::filesystem::path(ONDOKEI_TEST_DATA) / "fuzz_regressions";

std::string Fixture(const std::string& name) {
  std::ifstream in(kRegressions / name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A lone CR and NUL bytes inside a line are bytes of the line, not line ends: the click
// keeps them, and the line numbers stay those of the LF-separated lines.
TEST(FuzzRegressionTest, ScriptControlBytesInAClickPath) {
  const platform::Result<std::vector<host::ScriptCommand>> result =
      host::ParseScript(Fixture("script_control_bytes_in_click.txt"));
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_EQ(result->size(), 2u);
  EXPECT_EQ((*result)[0].kind, host::ScriptCommand::Kind::kState);
  EXPECT_EQ((*result)[0].line, 2);
  EXPECT_EQ((*result)[0].text, "1000000000000");
  EXPECT_EQ((*result)[1].kind, host::ScriptCommand::Kind::kClick);
  EXPECT_EQ((*result)[1].line, 3);
  EXPECT_EQ((*result)[1].text, "Ms\0\0`@\0\rpzgBox.Yes"s);
}

// The box-link sessions replay as fuzz/box_link_session.h describes their bytes, so that a
// kept session input means the same thing in the target and here.
TEST(FuzzRegressionTest, BoxSessionBytesMeanWhatTheyShould) {
  const std::string good = "\x01\x00"s + "\x00\x00"s + "\x00\x00\x00"s + "PIRUN1" + "\x02" +
                           "\x0a\x00\x01\x00\x80\x00"s + "\x0a\x00\x01\x00\x00"s;
  const fuzz::BoxSession connected =
      fuzz::RunBoxSession(reinterpret_cast<const uint8_t*>(good.data()), good.size());
  EXPECT_EQ(connected.after_connect.DeviceMissing, 0);
  EXPECT_EQ(connected.after_connect.ErrorCode, 0);
  EXPECT_EQ(connected.asks, 0);
  ASSERT_EQ(connected.readings.size(), 2u);
  EXPECT_TRUE(connected.readings[0].got);
  EXPECT_EQ(connected.readings[0].reply_after, 0x80);
  EXPECT_EQ(connected.readings[0].last_sent, 242);
  EXPECT_FALSE(connected.readings[1].got);  // no byte: the reply stays
  EXPECT_EQ(connected.readings[1].reply_after, 0x80);
  EXPECT_EQ(connected.readings[1].took, core::kReadWait);

  // COM1 missing, the input box answers 3, COM3 identifies the box.
  const std::string asked =
      "\x01\x00"s + "\x01\x00"s + "\x01"s + "3" + "\x00\x00\x00\x00\x00"s + "PIRUN1";
  const fuzz::BoxSession moved =
      fuzz::RunBoxSession(reinterpret_cast<const uint8_t*>(asked.data()), asked.size());
  EXPECT_EQ(moved.asks, 1);
  EXPECT_TRUE(moved.prompts_right);
  EXPECT_EQ(moved.after_connect.PortNumber, 3);
  EXPECT_EQ(moved.after_connect.DeviceMissing, 0);
  EXPECT_EQ(moved.open_ports_after_connect, 1);
}

}  // namespace
