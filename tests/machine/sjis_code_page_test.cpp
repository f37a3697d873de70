// SPDX-License-Identifier: GPL-2.0-or-later
// The conversions run on tables that the build made from the build machine's code page 932;
// they must give what that code page gives through iconv, for every code and for malformed
// input alike, replacements included.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <random>
#include <string>

#include "machine/sjis.h"

namespace machine {
namespace {

// iconv from `from` to `to` over the whole input; where it stops, `skip` appends a
// replacement and says how many bytes to pass over.
template <typename Skip>
std::string Iconv(const char* to, const char* from, std::string_view in, Skip skip) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv has no " << from << " to " << to;
    return {};
  }
  std::string out;
  char* in_ptr = const_cast<char*>(in.data());
  size_t in_left = in.size();
  while (in_left > 0) {
    char buffer[256];
    char* out_ptr = buffer;
    size_t out_left = sizeof buffer;
    const size_t result = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    out.append(buffer, out_ptr - buffer);
    if (result != static_cast<size_t>(-1) || errno == E2BIG) continue;
    const size_t n = skip(std::string_view(in_ptr, in_left), out);
    in_ptr += n;
    in_left -= n;
  }
  iconv_close(cd);
  return out;
}

// A malformed or unencodable UTF-8 sequence: one "?" for the lead byte and the continuation
// bytes it asks for, as far as they are there.
size_t QuestionMark(std::string_view rest, std::string& out) {
  out += '?';
  const auto lead = static_cast<uint8_t>(rest[0]);
  const size_t expected = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 1;
  size_t n = 1;
  while (n < expected && n < rest.size() && (static_cast<uint8_t>(rest[n]) & 0xC0) == 0x80) ++n;
  return n;
}

std::string IconvUtf8ToSjis(std::string_view utf8) {
  return Iconv("CP932", "UTF-8", utf8, QuestionMark);
}

std::string IconvSjisToUtf8(std::string_view sjis) {
  return Iconv("UTF-8", "CP932", sjis, [](std::string_view, std::string& out) {
    out += "\xEF\xBF\xBD";
    return size_t{1};
  });
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

TEST(SjisCodePageTest, DecodesEveryByteAndPairAsIconvDoes) {
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      // The trailing byte shows where each converter goes on after the pair.
      const std::string sjis{static_cast<char>(first), static_cast<char>(second), 'A'};
      ASSERT_EQ(SjisToUtf8(sjis), IconvSjisToUtf8(sjis)) << Hex(sjis);
    }
    const std::string cut_off{'A', static_cast<char>(first)};
    ASSERT_EQ(SjisToUtf8(cut_off), IconvSjisToUtf8(cut_off)) << Hex(cut_off);
  }
}

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | c >> 18);
    s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

TEST(SjisCodePageTest, EncodesEveryCharacterAsIconvDoes) {
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string utf8 = "a" + Utf8(c) + "z";
    ASSERT_EQ(Utf8ToSjis(utf8), IconvUtf8ToSjis(utf8)) << "U+" << std::hex << uint32_t(c);
  }
  for (char32_t c : {0x10000u, 0x1F600u, 0x10FFFFu}) {
    EXPECT_EQ(Utf8ToSjis(Utf8(c)), IconvUtf8ToSjis(Utf8(c)));
  }
}

TEST(SjisCodePageTest, ReplacesMalformedUtf8AsIconvDoes) {
  const char* const cases[] = {
      "\xC0\x80",     "\xC1\xBF",         "\xE0\x80\x80",     "\xE0\x9F\xBF",     "\xED\xA0\x80",
      "\xED\xBF\xBF", "\xF0\x80\x80\x80", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF",
      "\x80",         "\xE3\x81",         "\xE3\x81z",        "\xE3z\x81",        "\xF0\x9F\x98",
      "\xC3",         "\xC3\xC3\xA9",
  };
  for (const char* text : cases) {
    const std::string utf8 = std::string("a") + text + "b";
    EXPECT_EQ(Utf8ToSjis(utf8), IconvUtf8ToSjis(utf8)) << Hex(utf8);
  }
  // Random bytes, mostly from the ranges where UTF-8 and its mistakes lie.
  std::mt19937 random(932);
  const unsigned char pool[] = {'a',  0x80, 0x81, 0x9F, 0xA0, 0xBF, 0xC2, 0xC3, 0xDF, 0xE0,
                                0xE3, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0x82, 0xA9, 0xFF};
  for (int i = 0; i < 20000; ++i) {
    std::string utf8;
    const int length = 1 + static_cast<int>(random() % 8);
    for (int j = 0; j < length; ++j) utf8 += static_cast<char>(pool[random() % sizeof pool]);
    ASSERT_EQ(Utf8ToSjis(utf8), IconvUtf8ToSjis(utf8)) << Hex(utf8);
    ASSERT_EQ(SjisToUtf8(utf8), IconvSjisToUtf8(utf8)) << Hex(utf8);
  }
}

}  // namespace
}  // namespace machine
