// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The forms' cell arithmetic on Shift-JIS texts, over the helpers of platform/sjis.h: one
// byte is one cell, a full-width character two, and no operation here ever splits a
// full-width character.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

// The start of the character before byte i (0 when i is 0), counted from the text's start.
size_t PrevCharStart(std::string_view s, size_t i);

// A caption as shown: an ampersand marks the next character as the access key and is not
// shown; "&&" shows one ampersand. The access key is an ASCII letter or digit in lower
// case, or 0 when the caption has none.
struct ShownCaption {
  std::string text;
  char access_key = 0;
  int access_pos = -1;  // byte of `text` that is the access key, -1 when none
};
ShownCaption ParseCaption(std::string_view caption);

// Splits a text at its line breaks (CR, LF or CR LF) and wraps every line at `width`
// cells, at whole characters. A trailing line break ends the last line without starting
// an empty one. Pre: width >= 2.
std::vector<std::string> WrapLines(std::string_view text, int width);

// The code that a key press handler sees for the character at byte i: its byte for a
// single-byte character, lead * 256 + trail for a full-width one.
int CharCode(std::string_view s, size_t i);
// The Shift-JIS bytes of a character code (the inverse of CharCode); empty for 0.
std::string CodeToSjis(int code);

}  // namespace forms
