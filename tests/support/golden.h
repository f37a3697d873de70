// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Whole-screen checks against golden PNGs in tests/golden/.
//
// A mismatch fails the test and writes NAME.actual.png and NAME.diff.png (the differing
// pixels in red over a dimmed copy of the golden) beside NAME.png. After a deliberate
// change to the screen, regenerate every golden with:
//
//   ONDOKEI_UPDATE_GOLDEN=1 ctest --preset default
//
// and look at the new PNGs before committing them.

#include <string>
#include <string_view>

#include "machine/graphics_plane.h"
#include "records/png.h"

namespace support {

// Compares `actual` with DIR/NAME.png exactly, or rewrites it when ONDOKEI_UPDATE_GOLDEN=1.
void ExpectMatchesGoldenIn(const std::string& dir, const records::RgbImage& actual,
                           std::string_view name);

#ifdef ONDOKEI_GOLDEN_DIR
inline void ExpectMatchesGolden(const machine::RgbFrame& frame, std::string_view name) {
  ExpectMatchesGoldenIn(ONDOKEI_GOLDEN_DIR, records::RgbImage::FromFrame(frame), name);
}
inline void ExpectMatchesGolden(const records::RgbImage& image, std::string_view name) {
  ExpectMatchesGoldenIn(ONDOKEI_GOLDEN_DIR, image, name);
}
#endif

}  // namespace support
