// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The text of a JSON document as the headless state file has it: a line per key of the
// outer object, each value on its key's line; numbers in their shortest exact form, and a
// value that came from a float as the float prints (6.6, not 6.599999904632568); texts in
// UTF-8, a byte that is not UTF-8 replaced by U+FFFD. The document itself is nlohmann's,
// with keys in the order they were set.
//
//   nlohmann::ordered_json doc;
//   doc["SampleCount"] = 3;
//   doc["TempSeries"] = std::vector<double>{21, 21.5};
//   JsonText(doc) == "{\n  \"SampleCount\": 3,\n  \"TempSeries\": [21,21.5]\n}\n"

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace records {

// Arrays of numbers are written without blanks ([21,21.5]), other arrays with ", " between
// their values. Writes nothing that throws: invalid UTF-8 is replaced, not refused.
std::string JsonText(const nlohmann::ordered_json& doc);

// A number as JsonText writes it: "100", "6.6", "1e+10"; "0" for -0, "null" for NaN and
// the infinities.
std::string JsonNumber(double value);

}  // namespace records
