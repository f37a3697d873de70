// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/font.h"

#include "machine/font_data.h"
#include "machine/sjis.h"

namespace machine {

namespace {

// The glyph number of a lead/trail pair; 0 (the empty box) when there is none.
uint16_t FullIndex(uint8_t lead, uint8_t trail) {
  using namespace font_data;
  if (!IsSjisLeadByte(lead) || trail < kTrailFirst || trail >= kTrailFirst + kTrailCount) {
    return 0;
  }
  const int lead_index = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
  return kFullIndex[lead_index * kTrailCount + (trail - kTrailFirst)];
}

}  // namespace

const uint8_t* HalfWidthGlyph(uint8_t byte) {
  return font_data::kHalfRows[byte];
}

const uint16_t* FullWidthGlyph(uint8_t lead, uint8_t trail) {
  return font_data::kFullRows[FullIndex(lead, trail)];
}

bool HasGlyph(uint16_t code) {
  if (code < 0x100) return font_data::kHalfPresent[code];
  return FullIndex(static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)) != 0;
}

}  // namespace machine
