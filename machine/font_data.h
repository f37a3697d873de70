// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The font tables, generated at build time by tools/fontgen from Unifont's Japanese hex
// file. Read them through platform/font.h.

#include <cstdint>

namespace machine::font_data {

// Two-byte characters are indexed by lead byte (0x81..0x9F, then 0xE0..0xFC) and trail
// byte (0x40..0xFC).
inline constexpr int kLeadCount = 60;
inline constexpr int kTrailFirst = 0x40;
inline constexpr int kTrailCount = 0xFD - kTrailFirst;

// Per byte: 16 rows, bit 7 the leftmost pixel; the empty box where there is no glyph.
extern const uint8_t kHalfRows[256][16];
extern const bool kHalfPresent[256];
// Index into kFullRows; 0, the empty box, where there is no glyph.
extern const uint16_t kFullIndex[kLeadCount * kTrailCount];
extern const int kFullGlyphCount;
// 16 rows, bit 15 the leftmost pixel.
extern const uint16_t kFullRows[][16];

}  // namespace machine::font_data
