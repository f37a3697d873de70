// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The Shift-JIS tables, generated at build time by tools/sjisgen from the build machine's
// code page 932 (iconv "CP932"). Read them through platform/sjis.h.

#include <cstdint>

namespace machine::sjis_data {

// A byte or pair of bytes that converts to no character.
inline constexpr uint16_t kNoCharacter = 0xFFFF;

// Two-byte characters are indexed by lead byte (0x81..0x9F, then 0xE0..0xFC) and trail
// byte (0x40..0xFC); no other pair converts.
inline constexpr int kLeadCount = 60;
inline constexpr int kTrailFirst = 0x40;
inline constexpr int kTrailCount = 0xFD - kTrailFirst;

// What each single byte that is not a lead byte converts to.
extern const uint16_t kSingle[256];
// What each lead/trail pair converts to.
extern const uint16_t kDouble[kLeadCount * kTrailCount];

// Every character that converts to Shift-JIS, in increasing order of `character`: `bytes`
// is the single byte, or lead << 8 | trail.
struct Encoding {
  uint16_t character;
  uint16_t bytes;
};
extern const Encoding kEncodings[];
extern const int kEncodingCount;

}  // namespace machine::sjis_data
