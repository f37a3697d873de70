// SPDX-License-Identifier: GPL-2.0-or-later
#include "records/json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

TEST(JsonTextTest, NumbersInTheirShortestExactForm) {
  // The float cast of 6.6 holds about 6.5999999046 once widened to double, yet "6.6" is expected,
  // so a value that came from a float is written with a float's digits. The sign of -0.0 is
  // dropped, and the exponent form wins where it is shorter: "1e+05" has five characters, 100000
  // has six.
  struct Case {
    double value;
    const char* text;
  } cases[] = {{100, "100"},    {-10, "-10"}, {static_cast<float>(6.6), "6.6"},
               {2150, "2150"},  {0.5, "0.5"}, {-0.0, "0"},
               {1e10, "1e+10"}, {0.1, "0.1"}, {100000, "1e+05"}};
  for (const auto& c : cases) EXPECT_EQ(records::JsonNumber(c.value), c.text);
  // In a document too, whatever type nlohmann keeps the number as.
  nlohmann::ordered_json doc;
  // nlohmann keeps 100 as a signed integer, 100.0 as a floating-point number and 7u as an unsigned
  // one; the text must not show which.
  doc["a"] = 100;
  doc["b"] = 100.0;
  doc["c"] = static_cast<double>(static_cast<float>(6.6));
  doc["d"] = 7u;
  EXPECT_EQ(records::JsonText(doc),
            "{\n  \"a\": 100,\n  \"b\": 100,\n  \"c\": 6.6,\n  \"d\": 7\n}\n");
}

TEST(JsonTextTest, ALinePerKeyInTheOrderSet) {
  nlohmann::ordered_json doc;
  doc["SampleCount"] = 3;
  doc["Pirun.Start.Caption"] = "ストップ\r\"x\"\\\x01";
  doc["Running"] = false;
  doc["TempSeries"] = {2100, 2150.5};
  doc["PrintedLines"] = {"a", "b"};
  // nlohmann turns a braced list of pairs into an object when each pair starts with a string.
  // These start with numbers, so this stays an array of arrays.
  doc["RuleTable"] = {{1, 2}, {3, 4}};
  doc["HostMessages"] = nlohmann::ordered_json::array();
  EXPECT_EQ(
      records::JsonText(doc),
      "{\n  \"SampleCount\": 3,\n  \"Pirun.Start.Caption\": \"ストップ\\r\\\"x\\\"\\\\\\u0001\",\n"
      "  \"Running\": false,\n  \"TempSeries\": [2100,2150.5],\n"
      "  \"PrintedLines\": [\"a\", \"b\"],\n  \"RuleTable\": [[1,2], [3,4]],\n"
      "  \"HostMessages\": []\n}\n");
  EXPECT_EQ(records::JsonText(nlohmann::ordered_json::object()), "{}\n");
}

// A file name from the disk need not be UTF-8; the state file stays valid JSON.
TEST(JsonTextTest, BytesThatAreNotUtf8AreReplaced) {
  nlohmann::ordered_json doc;
  // The hex escape ends at the dot, which is no hex digit. Each bad byte gets its own U+FFFD, the
  // bytes ef bf bd.
  doc["RunFile"] = "run\xff\xfe.csv";
  doc["Texts"] = {"ok", "\xc3"};
  const std::string text = records::JsonText(doc);
  EXPECT_EQ(text,
            "{\n  \"RunFile\": \"run\xef\xbf\xbd\xef\xbf\xbd.csv\",\n"
            "  \"Texts\": [\"ok\", \"\xef\xbf\xbd\"]\n}\n");
  // The parser throws on invalid UTF-8, so getting a value back shows the text is valid.
  EXPECT_EQ(nlohmann::ordered_json::parse(text)["RunFile"], "run\xef\xbf\xbd\xef\xbf\xbd.csv");
}

}  // namespace
