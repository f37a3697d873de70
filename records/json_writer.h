#pragma once
// A small writer of one JSON object, enough for the headless state file: keys in the order
// written, texts in UTF-8 with the escapes JSON needs, numbers in their shortest exact form.

#include <string>
#include <string_view>
#include <vector>

namespace records {

class JsonObjectWriter {
 public:
  void Number(std::string_view key, double value);
  void Bool(std::string_view key, bool value);
  void String(std::string_view key, std::string_view utf8);
  void NumberArray(std::string_view key, const std::vector<double>& values);
  void StringArray(std::string_view key, const std::vector<std::string>& utf8);
  // A raw JSON value, written as it stands (for nested arrays).
  void Raw(std::string_view key, std::string_view json);

  // The finished object, with a line per key.
  std::string Finish() const;

  static std::string Quote(std::string_view utf8);
  static std::string FormatNumber(double value);

 private:
  void Key(std::string_view key);
  std::string body_;
};

}  // namespace records
