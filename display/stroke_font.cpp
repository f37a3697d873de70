// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/stroke_font.h"

#include <cstdlib>
#include <string>

#include "display/graphics.h"

namespace display {

std::optional<Glyph> FindGlyph(char character) {
  for (const Glyph& g : kGlyphs) {
    if (g.character == character) return g;
  }
  return std::nullopt;
}

std::string NumberText(int16_t value) {
  const int v = value;  // widened first: -32768 has no 16-bit magnitude
  return (v < 0 ? "-" : " ") + std::to_string(std::abs(v));
}

int NumberAdvance(int16_t value) {
  int advance = 0;
  for (char c : NumberText(value)) {
    if (const std::optional<Glyph> glyph = FindGlyph(c)) advance += glyph->advance;
  }
  return advance;
}

void DrawNumber(Graphics& g, int16_t value, int colour) {
  // The colour goes in as the macro's own colour command, so only the glyphs use it.
  g.RunDrawMacro("C " + std::to_string(machine::PaletteIndex(colour)));
  for (char c : NumberText(value)) {
    if (const std::optional<Glyph> glyph = FindGlyph(c)) g.RunDrawMacro(glyph->macro);
  }
}

}  // namespace display
