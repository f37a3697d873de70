/*
 * Compares the JSON writer's output with exact text: single numbers, then an object filled one key
 * per call and returned by Finish in call order, then one quoted control byte.
 */
#include "records/json_writer.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonWriterTest, NumbersInTheirShortestExactForm) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{100, "100"},    {-10, "-10"}, {static_cast<float>(6.6), "6.6"},
               {2150, "2150"},  {0.5, "0.5"}, {-0.0, "0"},
               {1e10, "1e+10"}, {0.1, "0.1"}};
  for (const auto& c : cases) EXPECT_EQ(records::JsonObjectWriter::FormatNumber(c.value), c.text);
}

TEST(JsonWriterTest, EscapesTextsAndKeepsKeyOrder) {
  records::JsonObjectWriter w;
  w.Number("SampleCount", 3);
  w.String("Pirun.Start.Caption", "ストップ\r\"x\"\\");
  w.Bool("Running", false);
  // Numbers are joined by a bare comma, the texts below by a comma and a space.
  w.NumberArray("TempSeries", {2100, 2150.5});
  w.StringArray("PrintedLines", {"a", "b"});
  EXPECT_EQ(w.Finish(),
            "{\n  \"SampleCount\": 3,\n  \"Pirun.Start.Caption\": \"ストップ\\r\\\"x\\\"\\\\\",\n"
            "  \"Running\": false,\n  \"TempSeries\": [2100,2150.5],\n"
            "  \"PrintedLines\": [\"a\", \"b\"]\n}\n");
  EXPECT_EQ(records::JsonObjectWriter::Quote(std::string(1, '\x01')), "\"\\u0001\"");
}

}  // namespace
