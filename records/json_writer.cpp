/*
 * Builds the text of one JSON object by appending to a single string. A value method first has Key
 * write the separator and the quoted key, then adds its value, so keys appear in call order and a
 * repeated key is written again. Finish adds the closing brace to a copy, which leaves the writer
 * able to take more keys.
 */
#include "records/json_writer.h"

#include <cmath>
#include <cstdio>

#include "platform/decimal.h"

namespace records {

std::string JsonObjectWriter::Quote(std::string_view utf8) {
  std::string out = "\"";
  // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and fall into the
  // control character branch below.
  for (unsigned char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string JsonObjectWriter::FormatNumber(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == 0) return "0";  // also for -0
  // Values that came from floats print as the float would, so 6.6f reads 6.6.
  const float as_float = static_cast<float>(value);
  if (static_cast<double>(as_float) == value) return platform::ShortestDecimal(as_float);
  return platform::ShortestDecimal(value);
}

void JsonObjectWriter::Key(std::string_view key) {
  // An empty body_ means that no key has been written yet, so the first call opens the object and
  // later ones add the comma.
  body_ += body_.empty() ? "{\n  " : ",\n  ";
  body_ += Quote(key);
  body_ += ": ";
}

void JsonObjectWriter::Number(std::string_view key, double value) {
  Key(key);
  body_ += FormatNumber(value);
}

void JsonObjectWriter::Bool(std::string_view key, bool value) {
  Key(key);
  body_ += value ? "true" : "false";
}

void JsonObjectWriter::String(std::string_view key, std::string_view utf8) {
  Key(key);
  body_ += Quote(utf8);
}

void JsonObjectWriter::NumberArray(std::string_view key, const std::vector<double>& values) {
  Key(key);
  body_ += '[';
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) body_ += ',';
    body_ += FormatNumber(values[i]);
  }
  body_ += ']';
}

void JsonObjectWriter::StringArray(std::string_view key, const std::vector<std::string>& utf8) {
  Key(key);
  body_ += '[';
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (i) body_ += ", ";
    body_ += Quote(utf8[i]);
  }
  body_ += ']';
}

// `json` is neither checked nor escaped: the caller must pass one complete JSON value.
void JsonObjectWriter::Raw(std::string_view key, std::string_view json) {
  Key(key);
  body_ += json;
}

std::string JsonObjectWriter::Finish() const {
  // With no key written there is no opening brace in body_ to close, so the empty object is given
  // whole.
  return body_.empty() ? "{}\n" : body_ + "\n}\n";
}

}  // namespace records
