// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The text font, compiled into the program: an 8 x 16 glyph for every single-byte
// Shift-JIS character and a 16 x 16 one for every two-byte character. A code without a
// glyph (a user-defined character, lead bytes F0..F9, or no character at all) shows an
// empty box. Byte 0x5C shows a yen sign and 0x7E an overline, as on the PC-98. The codes
// 81 5F, 81 60, 81 61, 81 7C, 81 91, 81 92 and 81 CA look like their JIS X 0208 characters
// (81 60 a wave dash at mid height), though they convert as code page 932 has them.

#include <cstdint>

namespace machine {

// 16 rows, the top one first; bit 7 is the leftmost pixel.
const uint8_t* HalfWidthGlyph(uint8_t byte);

// 16 rows, the top one first; bit 15 is the leftmost pixel.
const uint16_t* FullWidthGlyph(uint8_t lead, uint8_t trail);

// Whether the font has a real glyph (not the empty box) for a single byte (code < 0x100)
// or a lead/trail pair (lead << 8 | trail).
bool HasGlyph(uint16_t code);

}  // namespace machine
