// The table conversions (the web build's) must give what the iconv ones give, for every
// code and for malformed input alike.
#include "platform/sjis_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/sjis.h"

namespace platform {
namespace {

// The loop variable is unsigned so that 0x82 prints as "82" and is not sign-extended first. Each
// step needs four chars: two digits, a space and the terminating zero.
std::string Hex(const std::string& bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

TEST(SjisTableTest, DecodesEveryByteAndPairAsIconvDoes) {
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      // The trailing byte shows where each converter goes on after the pair.
      const std::string sjis{static_cast<char>(first), static_cast<char>(second), 'A'};
      ASSERT_EQ(TableSjisToUtf8(sjis), SjisToUtf8(sjis)) << Hex(sjis);
    }
    // A lead byte with nothing after it is a case the pairs above cannot reach, as they are always
    // followed by 'A'.
    const std::string cut_off{'A', static_cast<char>(first)};
    ASSERT_EQ(TableSjisToUtf8(cut_off), SjisToUtf8(cut_off)) << Hex(cut_off);
  }
}

// Encodes by hand, so the input owes nothing to the converters under test. U+3042 gives E3 81 82:
// the top four bits, then six, then six. Surrogates are not refused, so callers must leave them
// out.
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

TEST(SjisTableTest, EncodesEveryCharacterAsIconvDoes) {
  for (char32_t c = 0; c < 0x10000; ++c) {
    // Surrogates are no characters, and their three-byte form is malformed UTF-8; the next test
    // feeds two of them, ED A0 80 and ED BF BF.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string utf8 = "a" + Utf8(c) + "z";
    ASSERT_EQ(TableUtf8ToSjis(utf8), Utf8ToSjis(utf8)) << "U+" << std::hex << uint32_t(c);
  }
  // The first and last code points beyond the 16-bit range, and one between, take the four-byte
  // form.
  for (char32_t c : {0x10000u, 0x1F600u, 0x10FFFFu}) {
    EXPECT_EQ(TableUtf8ToSjis(Utf8(c)), Utf8ToSjis(Utf8(c)));
  }
}

// Covers overlong forms (C0 80), values above U+10FFFF (F4 90 80 80), stray trail bytes and
// cut-off sequences. The letters around each case show how much input a converter swallows before
// it goes on.
TEST(SjisTableTest, ReplacesMalformedUtf8AsIconvDoes) {
  const char* const cases[] = {
      "\xC0\x80",     "\xC1\xBF",         "\xE0\x80\x80",     "\xE0\x9F\xBF",     "\xED\xA0\x80",
      "\xED\xBF\xBF", "\xF0\x80\x80\x80", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF",
      "\x80",         "\xE3\x81",         "\xE3\x81z",        "\xE3z\x81",        "\xF0\x9F\x98",
      "\xC3",         "\xC3\xC3\xA9",
  };
  for (const char* text : cases) {
    const std::string utf8 = std::string("a") + text + "b";
    EXPECT_EQ(TableUtf8ToSjis(utf8), Utf8ToSjis(utf8)) << Hex(utf8);
  }
  // Random bytes, mostly from the ranges where UTF-8 and its mistakes lie.
  std::mt19937 random(932);
  const unsigned char pool[] = {'a',  0x80, 0x81, 0x9F, 0xA0, 0xBF, 0xC2, 0xC3, 0xDF, 0xE0,
                                0xE3, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0x82, 0xA9, 0xFF};
  for (int i = 0; i < 20000; ++i) {
    std::string utf8;
    const int length = 1 + static_cast<int>(random() % 8);
    // std::mt19937 yields the same sequence for a seed on every platform, so the strings are
    // repeatable.
    for (int j = 0; j < length; ++j) utf8 += static_cast<char>(pool[random() % sizeof pool]);
    ASSERT_EQ(TableUtf8ToSjis(utf8), Utf8ToSjis(utf8)) << Hex(utf8);
    // The same bytes also serve as Shift-JIS, where 0x82 and 0xE0 are lead bytes, so the decoders
    // meet longer broken runs than the pairs gave them.
    ASSERT_EQ(TableSjisToUtf8(utf8), SjisToUtf8(utf8)) << Hex(utf8);
  }
}

}  // namespace
}  // namespace platform
