// SPDX-License-Identifier: GPL-2.0-or-later
#include "records/json_text.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/decimal.h"

namespace records {
namespace {

using Json = nlohmann::ordered_json;

void WriteValue(const Json& value, std::string& out) {
  if (value.is_number()) {
    out += JsonNumber(value.get<double>());
  } else if (value.is_array()) {
    // Also true for an empty array, which comes out as [] either way.
    const bool numbers =
        std::all_of(value.begin(), value.end(), [](const Json& v) { return v.is_number(); });
    out += '[';
    for (size_t i = 0; i < value.size(); ++i) {
      if (i) out += numbers ? "," : ", ";
      WriteValue(value[i], out);
    }
    out += ']';
  } else if (value.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [key, item] : value.items()) {
      if (!first) out += ", ";
      first = false;
      // Wrapping the key as a JSON text sends it through the same escaping and UTF-8 replacement
      // as any other text.
      WriteValue(Json(key), out);
      out += ": ";
      WriteValue(item, out);
    }
    out += '}';
  } else {
    // Texts, booleans and null as nlohmann writes them, UTF-8 as it is.
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

}  // namespace

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == 0) return "0";  // also for -0
  const float as_float = static_cast<float>(value);
  // A double such as 0.1 changes when narrowed to float, so it fails this test and keeps its
  // double digits.
  if (static_cast<double>(as_float) == value) return platform::ShortestDecimal(as_float);
  return platform::ShortestDecimal(value);
}

std::string JsonText(const Json& doc) {
  // Only an outer object is spread over lines; an outer array or single value goes on one line.
  if (!doc.is_object()) {
    std::string out;
    WriteValue(doc, out);
    return out + "\n";
  }
  if (doc.empty()) return "{}\n";
  std::string out = "{";
  bool first = true;
  for (const auto& [key, value] : doc.items()) {
    // The separator comes before the key, so none trails the last one. Nested objects go through
    // WriteValue and stay on the line: {"a": {"b": 1}} has one indented line.
    out += first ? "\n  " : ",\n  ";
    first = false;
    WriteValue(Json(key), out);
    out += ": ";
    WriteValue(value, out);
  }
  return out + "\n}\n";
}

}  // namespace records
