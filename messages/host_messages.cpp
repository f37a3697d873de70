// SPDX-License-Identifier: GPL-2.0-or-later
#include "messages/host_messages.h"

namespace messages {

namespace {

constexpr char kFormsSeparator = '\x1F';  // the unit separator, in no text of the program's

std::string_view FormOf(std::string_view value, Language language) {
  const size_t separator = value.find(kFormsSeparator);
  // A value without a separator reads the same in both languages.
  if (separator == std::string_view::npos) return value;
  return language == Language::kEnglish ? value.substr(0, separator) : value.substr(separator + 1);
}

}  // namespace

// English must come first and hold no separator itself, since FormOf splits at the first one.
std::string TwoForms(std::string_view english, std::string_view japanese) {
  std::string value(english);
  value += kFormsSeparator;
  value += japanese;
  return value;
}

std::string FillIn(std::string_view pattern, const std::vector<std::string>& values,
                   Language language) {
  std::string out;
  out.reserve(pattern.size() + 64);
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Exactly one digit from 1 to 9 counts: "{10}" or a lone brace is copied as text.
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '1' &&
        pattern[i + 1] <= '9' && pattern[i + 2] == '}') {
      const size_t n = static_cast<size_t>(pattern[i + 1] - '1');
      // Inserted text is not scanned again, so "{2}" inside a value stays as written.
      if (n < values.size()) out += FormOf(values[n], language);
      // The loop's own ++i passes the third character.
      i += 2;
      continue;
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace messages
