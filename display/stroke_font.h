// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The stroke font for numerals: one draw macro per character. Each glyph starts on the
// pen and ends on the same row, moved right by its advance. Digits fill the 16 rows from
// 6 above to 9 below the pen's row, between 1 pixel right of the start and the advance;
// the minus sign is a bar on the pen's row and the one above, 2 to 8 pixels right of its
// start; the blank draws nothing. DrawNumber (display/graphics.h) writes with it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace display {

struct Glyph {
  char character;
  std::string_view macro;
  int advance;  // pixels to the right
};

inline constexpr std::array<Glyph, 12> kGlyphs = {{
    {'0', "BR3U4E2R4F2D11G2L4H2U7BR8", 11},
    {'1', "BU4BR3E2D15L2R4BU9BR2", 9},
    {'2', "BU3BRUE2R4F2D3G8D2R8BRBU9", 10},
    {'3', "BU3BR2UE2R4F2D3G2L3BR3F2D4G2L4H2BU7BR8", 10},
    {'4', "BD5BRR9BL9EUEUEUEUEDEUED15BU9BR2", 10},
    {'5', "BD2BR3U8R7BL7BD8E2R4F2D5G2L4H2BU7BR8", 11},
    {'6', "BD2BR3U6E2R4F1BL7BD7D4BU4E2R4F2D5G2L4H2BU7BR8", 11},
    {'7', "BU3BR2U3R8D4G2D2G2D5BU9BR4", 10},
    {'8', "BR3BU2U2E2R4F2D2G2L4H2BD2BR6F2D5G2L4H2U5E2BR6", 11},
    // The blank inside this macro belongs to the glyph; the macro runner ignores it.
    {'9', "BR3U4E2R4F2D4G2L4H2 BDBR8D6G2L4H2BU7BR8", 11},
    {' ', "BR6", 6},
    {'-', "BR2R6U1L6BR6BDBR2", 10},
}};

// The glyph of a character, or nothing for a character the font lacks.
std::optional<Glyph> FindGlyph(char character);

// The text DrawNumber writes for `value`: a blank before a value >= 0 or a minus sign
// before a negative one, then its digits.
std::string NumberText(int16_t value);

// How far DrawNumber moves the pen to the right for `value`. The number's strokes lie
// between the pen and that column, both included.
int NumberAdvance(int16_t value);

}  // namespace display
