// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Blanks between the words of a line that the program reads (a script, a key name, a
// scenario, a kept run's field): the space and the tab. The full-width blank is Shift-JIS's
// (sjis.h), and the line's end is the reader's.

#include <string_view>

namespace machine {

constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// `s` without its leading and trailing blanks.
constexpr std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace machine
