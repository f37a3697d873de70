// SPDX-License-Identifier: GPL-2.0-or-later
// The Shift-JIS conversions on arbitrary bytes, as texts read from the data files and typed
// into a script reach them: the UTF-8 is always well formed, and a text that converted
// without a replacement converts back to the same characters. The conversion in place gives
// what the copying one gives, and only well-formed UTF-8 with a wide character counts as
// UTF-8 text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "machine/sjis.h"

namespace {

bool IsWellFormedUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<uint8_t>(s[i]);
    std::size_t n = 0;
    uint32_t code = 0;
    if (b < 0x80) {
      n = 1, code = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      n = 2, code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 3, code = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 4, code = b & 0x07;
    } else {
      return false;
    }
    if (i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      const auto c = static_cast<uint8_t>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = (code << 6) | (c & 0x3F);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string utf8 = machine::SjisToUtf8(bytes);
  FUZZ_CHECK(IsWellFormedUtf8(utf8));
  if (utf8.find("\xEF\xBF\xBD") == std::string::npos) {
    FUZZ_CHECK(machine::SjisToUtf8(machine::Utf8ToSjis(utf8)) == utf8);
  }

  // The same bytes taken as typed UTF-8 text.
  const std::string sjis = machine::Utf8ToSjis(bytes);
  FUZZ_CHECK(sjis.size() <= 2 * size);
  FUZZ_CHECK(IsWellFormedUtf8(machine::SjisToUtf8(sjis)));
  if (IsWellFormedUtf8(bytes) && sjis.find('?') == std::string::npos) {
    FUZZ_CHECK(sjis.size() <= size);
  }

  std::string in_place(bytes);
  const machine::InPlaceConversion conversion = machine::Utf8ToSjisInPlace(in_place);
  FUZZ_CHECK(in_place == sjis);
  FUZZ_CHECK(conversion.replaced <=
             static_cast<std::size_t>(std::count(in_place.begin(), in_place.end(), '?')));
  if (conversion.replaced != 0) FUZZ_CHECK(in_place[conversion.first_replaced] == '?');
  // In well-formed UTF-8 the bytes from E0 up lead the characters of three or four bytes.
  const bool wide = std::any_of(bytes.begin(), bytes.end(),
                                [](char c) { return static_cast<uint8_t>(c) >= 0xE0; });
  FUZZ_CHECK(machine::IsUtf8Text(bytes) == (IsWellFormedUtf8(bytes) && wide));
  return 0;
}
