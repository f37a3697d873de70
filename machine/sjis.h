// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Shift-JIS texts (Microsoft's code page 932, as the program's texts use it): conversion
// from and to UTF-8, and the byte-level helpers that every layer's readers and drawers
// share. One byte is one text cell, so a full-width character takes two cells; a lead byte
// at the very end of a text, without its trail, counts as a single-byte character.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

// True for the first byte of a two-byte Shift-JIS character: 0x81..0x9F and 0xE0..0xFC.
constexpr bool IsSjisLeadByte(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The length, 1 or 2, of the character that starts at byte i. Pre: i < s.size().
constexpr size_t CharLength(std::string_view s, size_t i) {
  return (IsSjisLeadByte(static_cast<uint8_t>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

// The longest prefix of `s`, in bytes, that fits in `cells` cells without splitting a
// full-width character; 0 for no cells or fewer.
size_t FitCells(std::string_view s, int cells);

// The number of cells that `s` takes: its number of bytes.
constexpr int TextCells(std::string_view s) {
  return static_cast<int>(s.size());
}

// An ASCII digit 0-9. Full-width digits are not, and no byte of a two-byte character is one
// (trail bytes start at 0x40).
constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// True when the full-width blank (81 40) starts at byte i of `s`.
constexpr bool IsFullWidthBlank(std::string_view s, size_t i) {
  return i + 1 < s.size() && static_cast<uint8_t>(s[i]) == 0x81 &&
         static_cast<uint8_t>(s[i + 1]) == 0x40;
}

// A character that code page 932 cannot encode, or a malformed UTF-8 sequence, becomes "?".
std::string Utf8ToSjis(std::string_view utf8);

// True when `text` is well-formed UTF-8 throughout (no overlong form, no surrogate, nothing
// above U+10FFFF) and holds at least one character of three or four bytes, as Japanese
// text in UTF-8 does. Shift-JIS text with kana or kanji almost never passes: its trail
// bytes would have to fall exactly into UTF-8's continuation bytes.
bool IsUtf8Text(std::string_view text);

// What `text` holds as UTF-8: its well-formed characters of two to four bytes (and of them
// those of three or four, as Japanese text has), and its bytes that belong to no
// well-formed character (counted one by one), with where the first of those stands.
struct Utf8Census {
  std::size_t multi_byte = 0;
  std::size_t wide = 0;
  std::size_t stray_bytes = 0;
  std::size_t first_stray = 0;  // meaningful when stray_bytes > 0
};
Utf8Census CountUtf8(std::string_view text);

// UTF-16 that starts with its byte-order mark (FF FE little-endian, FE FF big-endian) as
// UTF-8 without the mark; an unpaired surrogate or an odd last byte becomes U+FFFD. False,
// and `out` untouched, for text without such a mark.
bool Utf16ToUtf8(std::string_view bytes, std::string& out);

struct InPlaceConversion {
  std::size_t replaced = 0;           // characters and malformed sequences that became "?"
  std::size_t first_replaced = 0;     // where the first "?" of them stands in the result
  std::size_t malformed = 0;          // of `replaced`, the malformed sequences
  std::size_t first_unencodable = 0;  // where the first "?" of a well-formed character stands
};

// Converts the UTF-8 `text` to Shift-JIS where it stands, replacing as Utf8ToSjis does. No
// character is longer in Shift-JIS than in UTF-8, so the text never grows and no second
// copy of it is made. Its time grows with the text alone, however many characters in it have
// no Shift-JIS form.
InPlaceConversion Utf8ToSjisInPlace(std::string& text);

// A byte that does not start a valid Shift-JIS character becomes U+FFFD.
std::string SjisToUtf8(std::string_view sjis);

}  // namespace machine
