#include "platform/sjis.h"

#include <iconv.h>

#include <array>
#include <cassert>
#include <cerrno>
#include <memory>

namespace platform {

namespace {

// Owns one iconv conversion descriptor.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // One call of iconv over the input and output given; returns 0, or the errno value of
  // its failure (E2BIG when the output is full).
  int Step(char** in, size_t* in_left, char** out, size_t* out_left) {
    return iconv(cd_, in, in_left, out, out_left) == static_cast<size_t>(-1) ? errno : 0;
  }

  // Converts `in` and appends the result to `out`, calling `skip` whenever the input at the
  // given position cannot be converted; `skip` appends a replacement and returns how many
  // input bytes to pass over (at least one).
  template <typename Skip>
  void Convert(std::string_view in, std::string& out, Skip skip) {
    char* in_ptr = const_cast<char*>(in.data());  // iconv's signature; input is not written
    size_t in_left = in.size();
    char buffer[256];
    while (in_left > 0) {
      char* out_ptr = buffer;
      size_t out_left = sizeof buffer;
      const size_t result = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
      out.append(buffer, out_ptr - buffer);
      if (result != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;  // the buffer was full: flush and go on
      // EILSEQ (cannot convert here) or EINVAL (a sequence cut off by the end).
      const size_t n = skip(std::string_view(in_ptr, in_left), out);
      assert(n >= 1 && n <= in_left);
      in_ptr += n;
      in_left -= n;
    }
  }

 private:
  iconv_t cd_;
};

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
  std::string out;
  Converter converter("CP932", "UTF-8");
  if (!converter.ok()) {
    // Without the converter only ASCII can pass.
    for (char c : utf8) out += static_cast<uint8_t>(c) < 0x80 ? c : '?';
    return out;
  }
  converter.Convert(utf8, out, [](std::string_view rest, std::string& o) {
    o += '?';
    return Utf8SequenceLength(rest);
  });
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
// table is built once, the first time it is needed, by converting each character on its
// own: converting a whole text with many characters that have no form costs the converter
// work over again at each of them.
constexpr uint16_t kNoForm = 0xFFFF;  // FF is no Shift-JIS lead byte
using SjisTable = std::array<uint16_t, 0x10000>;

const SjisTable& SjisOfCharacters() {
  static const std::unique_ptr<const SjisTable> table = [] {
    auto t = std::make_unique<SjisTable>();
    t->fill(kNoForm);
    Converter converter("CP932", "UTF-8");
    for (uint32_t c = 0; c < 0x10000; ++c) {
      if (!converter.ok()) {  // without the converter only ASCII can pass
        if (c < 0x80) (*t)[c] = static_cast<uint16_t>(c);
        continue;
      }
      if (c >= 0xD800 && c <= 0xDFFF) continue;  // surrogates are no characters
      char utf8[3];
      size_t in_left = 0;
      if (c < 0x80) {
        utf8[in_left++] = static_cast<char>(c);
      } else if (c < 0x800) {
        utf8[in_left++] = static_cast<char>(0xC0 | (c >> 6));
        utf8[in_left++] = static_cast<char>(0x80 | (c & 0x3F));
      } else {
        utf8[in_left++] = static_cast<char>(0xE0 | (c >> 12));
        utf8[in_left++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        utf8[in_left++] = static_cast<char>(0x80 | (c & 0x3F));
      }
      char* in_ptr = utf8;
      char sjis[4];
      char* out_ptr = sjis;
      size_t out_left = sizeof sjis;
      if (converter.Step(&in_ptr, &in_left, &out_ptr, &out_left) != 0) continue;
      const auto b0 = static_cast<uint8_t>(sjis[0]);
      const auto b1 = static_cast<uint8_t>(sjis[1]);
      if (out_ptr - sjis == 1) (*t)[c] = b0;
      if (out_ptr - sjis == 2) (*t)[c] = static_cast<uint16_t>(b0 << 8 | b1);
    }
    return t;
  }();
  return *table;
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
  Converter converter("UTF-8", "CP932");
  if (!converter.ok()) {
    for (char c : sjis) {
      if (static_cast<uint8_t>(c) < 0x80) {
        out += c;
      } else {
        out += kReplacement;
      }
    }
    return out;
  }
  converter.Convert(sjis, out, [](std::string_view, std::string& o) {
    o += kReplacement;
    return size_t{1};
  });
  return out;
}

}  // namespace platform
