#pragma once
// Conversion between UTF-8 and Shift-JIS (Microsoft's code page 932, as the program's texts
// use it). Both directions always succeed: what cannot be converted is replaced.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// True for the first byte of a two-byte Shift-JIS character: 0x81..0x9F and 0xE0..0xFC.
constexpr bool IsSjisLeadByte(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// A character that code page 932 cannot encode, or a malformed UTF-8 sequence, becomes "?".
std::string Utf8ToSjis(std::string_view utf8);

// A byte that does not start a valid Shift-JIS character becomes U+FFFD.
std::string SjisToUtf8(std::string_view sjis);

}  // namespace platform
