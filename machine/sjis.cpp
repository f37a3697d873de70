// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/sjis.h"

#include <array>
#include <memory>
#include <utility>

#include "machine/sjis_data.h"

namespace machine {

namespace {

// The length of the UTF-8 sequence at the start of `s` as far as it is well formed, at
// least one byte, so that a bad sequence is replaced once and not byte by byte.
size_t Utf8SequenceLength(std::string_view s) {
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

}  // namespace

size_t FitCells(std::string_view s, int cells) {
  size_t i = 0;
  while (i < s.size()) {
    const size_t n = CharLength(s, i);
    if (static_cast<int>(i + n) > cells) break;
    i += n;
  }
  return i;
}

std::string Utf8ToSjis(std::string_view utf8) {
  std::string out(utf8);
  Utf8ToSjisInPlace(out);
  return out;
}

namespace {

// The character of well-formed UTF-8 at `at` in `text`: its code point and its length, or a
// length of 0 where no well-formed character starts (an overlong form, a surrogate, a value
// above U+10FFFF, a sequence cut off).
struct Utf8Character {
  uint32_t code_point = 0;
  std::size_t length = 0;
};

Utf8Character DecodeUtf8(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return at + i < text.size() ? static_cast<uint8_t>(text[at + i]) : uint8_t{0};
  };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  // The range of the second byte narrows where a shorter form, a surrogate or a value above
  // U+10FFFF would begin.
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  std::size_t length = 0;
  uint32_t code_point = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  if (byte(1) < low || byte(1) > high) return {};
  for (std::size_t k = 1; k < length; ++k) {
    if (k > 1 && (byte(k) & 0xC0) != 0x80) return {};
    code_point = (code_point << 6) | (byte(k) & 0x3F);
  }
  return {code_point, length};
}

// The Shift-JIS of every character below U+10000 as code page 932 gives it (one byte below
// 0x100, else lead * 256 + trail), or kNoForm. Code page 932 has nothing above U+FFFF. The
// table is spread out once, the first time it is needed, from the list that the build made
// from the build machine's code page 932 (tools/sjisgen): the program needs no code page of
// its own machine, which the web's C library, for one, does not have.
constexpr uint16_t kNoForm = 0xFFFF;  // FF is no Shift-JIS lead byte
static_assert(kNoForm == sjis_data::kNoCharacter);
using SjisTable = std::array<uint16_t, 0x10000>;

const SjisTable& SjisOfCharacters() {
  static const std::unique_ptr<const SjisTable> table = [] {
    auto t = std::make_unique<SjisTable>();
    t->fill(kNoForm);
    for (int i = 0; i < sjis_data::kEncodingCount; ++i) {
      (*t)[sjis_data::kEncodings[i].character] = sjis_data::kEncodings[i].bytes;
    }
    return t;
  }();
  return *table;
}

// The character of a lead and trail byte, or kNoForm.
uint16_t CharacterOfPair(uint8_t lead, uint8_t trail) {
  if (trail < sjis_data::kTrailFirst || trail >= sjis_data::kTrailFirst + sjis_data::kTrailCount) {
    return kNoForm;
  }
  const int lead_index = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
  return sjis_data::kDouble[lead_index * sjis_data::kTrailCount + (trail - sjis_data::kTrailFirst)];
}

void AppendUtf8(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

bool IsUtf8Text(std::string_view text) {
  bool wide = false;
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character c = DecodeUtf8(text, i);
    if (c.length == 0) return false;
    wide |= c.length >= 3;
    i += c.length;
  }
  return wide;
}

Utf8Census CountUtf8(std::string_view text) {
  Utf8Census census;
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character c = DecodeUtf8(text, i);
    if (c.length == 0) {
      if (census.stray_bytes++ == 0) census.first_stray = i;
      ++i;
      continue;
    }
    if (c.length > 1) ++census.multi_byte;
    if (c.length > 2) ++census.wide;
    i += c.length;
  }
  return census;
}

bool Utf16ToUtf8(std::string_view bytes, std::string& out) {
  if (bytes.size() < 2) return false;
  const auto b0 = static_cast<uint8_t>(bytes[0]);
  const auto b1 = static_cast<uint8_t>(bytes[1]);
  const bool little = b0 == 0xFF && b1 == 0xFE;
  if (!little && !(b0 == 0xFE && b1 == 0xFF)) return false;
  constexpr uint32_t kReplacement = 0xFFFD;
  const auto unit = [&](std::size_t i) -> uint32_t {
    const auto lo = static_cast<uint8_t>(bytes[little ? i : i + 1]);
    const auto hi = static_cast<uint8_t>(bytes[little ? i + 1 : i]);
    return static_cast<uint32_t>(hi << 8 | lo);
  };
  std::string utf8;
  std::size_t i = 2;
  for (; i + 1 < bytes.size(); i += 2) {
    const uint32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const uint32_t next = unit(i + 2);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00), utf8);
        i += 2;
        continue;
      }
    }
    AppendUtf8(u >= 0xD800 && u <= 0xDFFF ? kReplacement : u, utf8);
  }
  if (i < bytes.size()) AppendUtf8(kReplacement, utf8);
  out = std::move(utf8);
  return true;
}

InPlaceConversion Utf8ToSjisInPlace(std::string& text) {
  InPlaceConversion result;
  const SjisTable& table = SjisOfCharacters();
  std::size_t write = 0;  // the result before it; never beyond the input read
  for (std::size_t read = 0; read < text.size();) {
    const Utf8Character c = DecodeUtf8(text, read);
    const uint16_t sjis =
        c.length != 0 && c.code_point < table.size() ? table[c.code_point] : kNoForm;
    // A character of n bytes in UTF-8 takes at most n in Shift-JIS (two bytes only from
    // U+0080 on, which UTF-8 writes in two or more), so the result stays behind the input.
    if (sjis == kNoForm) {
      if (c.length == 0) {
        ++result.malformed;
      } else if (result.replaced == result.malformed) {
        result.first_unencodable = write;
      }
      read += c.length != 0 ? c.length : Utf8SequenceLength(std::string_view(text).substr(read));
      if (result.replaced++ == 0) result.first_replaced = write;
      text[write++] = '?';
    } else {
      read += c.length;
      if (sjis >= 0x100) text[write++] = static_cast<char>(sjis >> 8);
      text[write++] = static_cast<char>(sjis & 0xFF);
    }
  }
  text.resize(write);
  return result;
}

std::string SjisToUtf8(std::string_view sjis) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
  std::string out;
  for (size_t i = 0; i < sjis.size();) {
    const auto b = static_cast<uint8_t>(sjis[i]);
    uint16_t c = kNoForm;
    size_t length = 1;
    if (!IsSjisLeadByte(b)) {
      c = sjis_data::kSingle[b];
    } else if (i + 1 < sjis.size()) {
      c = CharacterOfPair(b, static_cast<uint8_t>(sjis[i + 1]));
      length = 2;
    }
    if (c == kNoForm) {
      out += kReplacement;  // and the next byte starts afresh
      i += 1;
    } else {
      AppendUtf8(c, out);
      i += length;
    }
  }
  return out;
}

}  // namespace machine
