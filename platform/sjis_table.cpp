/*
 * Converts text both ways between UTF-8 and Shift-JIS by looking characters up in constant tables,
 * keeping no state between calls. Towards Shift-JIS, a character is decoded to its code point,
 * which a binary search finds in the encodings table. Back to UTF-8, a byte is looked up alone or,
 * when it is a lead byte, together with the next one, and the code point found is encoded again.
 * Input that is malformed or has no entry gives a replacement, and the loops still advance by at
 * least one byte, so they end.
 */
#include "platform/sjis_table.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/sjis.h"
#include "platform/sjis_data.h"

namespace platform {

namespace {

namespace data = sjis_data;

struct Utf8Character {
  uint32_t character;
  size_t length;
};

// The well-formed UTF-8 character at the start of `s`: no overlong forms, no surrogates,
// nothing above U+10FFFF.
std::optional<Utf8Character> DecodeUtf8(std::string_view s) {
  const auto byte = [&s](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return Utf8Character{lead, 1};
  size_t length = 0;
  uint32_t c = 0;
  uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return std::nullopt;
  }
  // The size test must come first: byte() does not check its index, and a sequence cut off by the
  // end would be read past it.
  if (s.size() < length || byte(1) < low || byte(1) > high) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    c = c << 6 | (byte(i) & 0x3F);
  }
  return Utf8Character{c, length};
}

// How many bytes a malformed sequence at the start of `s` is replaced as: its lead byte and
// the continuation bytes its lead asks for, as far as they are there; at least one.
size_t MalformedLength(std::string_view s) {
  const auto lead = static_cast<uint8_t>(s[0]);
  size_t expected = 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    expected = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    expected = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    expected = 4;
  }
  size_t n = 1;
  while (n < expected && n < s.size() && (static_cast<uint8_t>(s[n]) & 0xC0) == 0x80) ++n;
  return n;
}

// Three bytes are enough because the caller passes 16-bit table values; U+3042 becomes E3 81 82.
void AppendUtf8(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The character of the pair, or kNoCharacter.
uint16_t PairCharacter(uint8_t lead, uint8_t trail) {
  if (trail < data::kTrailFirst || trail >= data::kTrailFirst + data::kTrailCount) {
    return data::kNoCharacter;
  }
  // Pre: `lead` is a Shift-JIS lead byte, or the index leaves the table. The 31 leads 0x81..0x9F
  // take rows 0 to 30, so 0xE0 continues at row 31 and 0xFC is row 59.
  const int lead_index = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
  return data::kDouble[lead_index * data::kTrailCount + (trail - data::kTrailFirst)];
}

}  // namespace

std::string TableUtf8ToSjis(std::string_view utf8) {
  std::string out;
  const data::Encoding* begin = data::kEncodings;
  const data::Encoding* end = data::kEncodings + data::kEncodingCount;
  while (!utf8.empty()) {
    const std::optional<Utf8Character> c = DecodeUtf8(utf8);
    if (!c) {
      out += '?';
      // E3 81 before "A" gives one "?" for two bytes, and the "A" is kept.
      utf8.remove_prefix(MalformedLength(utf8));
      continue;
    }
    utf8.remove_prefix(c->length);
    // The search needs kEncodings in ascending order of character. It stops at the first entry not
    // below the one sought, so equality is still tested afterwards.
    const data::Encoding* it = std::lower_bound(
        begin, end, c->character,
        [](const data::Encoding& e, uint32_t character) { return e.character < character; });
    if (it == end || it->character != c->character) {
      out += '?';
    } else if (it->bytes > 0xFF) {
      out += static_cast<char>(it->bytes >> 8);
      out += static_cast<char>(it->bytes & 0xFF);
    } else {
      out += static_cast<char>(it->bytes);
    }
  }
  return out;
}

std::string TableSjisToUtf8(std::string_view sjis) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
  std::string out;
  for (size_t i = 0; i < sjis.size();) {
    const auto b = static_cast<uint8_t>(sjis[i]);
    uint16_t c = data::kNoCharacter;
    size_t length = 1;
    if (!IsSjisLeadByte(b)) {
      c = data::kSingle[b];
    } else if (i + 1 < sjis.size()) {
      c = PairCharacter(b, static_cast<uint8_t>(sjis[i + 1]));
      length = 2;
    }
    if (c == data::kNoCharacter) {
      out += kReplacement;
      // Only the lead byte is given up, even when a pair was looked up: the second byte is read
      // again as a possible character of its own. A lead byte at the very end also comes here.
      i += 1;
    } else {
      AppendUtf8(c, out);
      i += length;
    }
  }
  return out;
}

}  // namespace platform
