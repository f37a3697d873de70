// SPDX-License-Identifier: GPL-2.0-or-later
// What a script's `until` reads of the state file: numbers, booleans as 1 and 0, and
// nothing for a key that holds no number or a text that is no state file.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "records/state_dump.h"

namespace records {
namespace {

TEST(StateNumberTest, NumbersAndBooleansAreReadOtherValuesAreNot) {
  const std::string json =
      R"({"SampleCount": 20, "PixelsPerDegree": 16.5, "ErrorCode": -1, "MsgBox.Visible": true,)"
      R"( "Running": false, "RunFile": "runs/a.csv", "TempSeries": [1, 2], "Pirun": {"a": 1},)"
      R"( "Nothing": null})";
  const struct {
    const char* key;
    std::optional<double> number;
  } cases[] = {
      {"SampleCount", 20},
      {"PixelsPerDegree", 16.5},
      {"ErrorCode", -1},
      {"MsgBox.Visible", 1},
      {"Running", 0},
      {"RunFile", std::nullopt},
      {"TempSeries", std::nullopt},
      {"Pirun", std::nullopt},
      {"Pirun.a", std::nullopt},
      {"Nothing", std::nullopt},
      {"samplecount", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(StateNumber(json, c.key), c.number) << c.key;
  for (const char* bad : {"", "[1, 2]", "{\"SampleCount\": 20", "20"}) {
    EXPECT_EQ(StateNumber(bad, "SampleCount"), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace records
