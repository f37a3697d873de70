// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace machine {
namespace {

struct Case {
  const char* utf8;
  const char* sjis;
};

TEST(SjisTest, ConvertsBothWays) {
  const Case cases[] = {
      {"ABC 123", "ABC 123"},
      {"ぴるん", "\x82\xD2\x82\xE9\x82\xF1"},
      {"ピルン", "\x83\x73\x83\x8B\x83\x93"},
      {"℃", "\x81\x8E"},
      {"温度計", "\x89\xB7\x93\x78\x8C\x76"},
      {"ｱｲｳ", "\xB1\xB2\xB3"},
      {"\\~", "\\~"},
      {"　", "\x81\x40"},
      {"①", "\x87\x40"},  // an NEC special character, part of code page 932
      // The program's own characters where a converter may pick another code.
      {"～", "\x81\x60"},  // FULLWIDTH TILDE, code page 932's 81 60
      {"？！", "\x81\x48\x81\x49"},
      {"ー", "\x81\x5B"},
      {"×", "\x81\x7E"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToSjis(c.utf8), c.sjis) << c.utf8;
    EXPECT_EQ(SjisToUtf8(c.sjis), c.utf8) << c.utf8;
  }
}

TEST(SjisTest, UnencodableAndMalformedUtf8BecomeQuestionMarks) {
  const Case cases[] = {
      {"a\xF0\x9F\x98\x80z", "a?z"},  // an emoji: one "?" for the whole character
      {"a한b", "a?b"},                // Hangul is not in code page 932
      {"a\xFFz", "a?z"},              // not UTF-8
      {"a\xE3\x81", "a?"},            // a sequence cut off at the end
      {"\xE3\x81z", "?z"},            // cut off in the middle
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToSjis(c.utf8), c.sjis) << c.sjis;
}

TEST(SjisTest, InvalidShiftJisBecomesReplacementCharacter) {
  const std::string fffd = "\xEF\xBF\xBD";
  EXPECT_EQ(SjisToUtf8("a\x82"), "a" + fffd);     // lead byte at the end
  EXPECT_EQ(SjisToUtf8("\xA0z"), fffd + "z");     // 0xA0 is no character
  EXPECT_EQ(SjisToUtf8("\x82\x20"), fffd + " ");  // bad trail byte
  EXPECT_EQ(SjisToUtf8(std::string(1000, '\xFD')).size(), 1000 * fffd.size());
}

TEST(SjisTest, LongTextsPassWhole) {
  std::string utf8;
  std::string sjis;
  for (int i = 0; i < 500; ++i) {
    utf8 += "あa";
    sjis +=
        "\x82\xA0"
        "a";
  }
  EXPECT_EQ(Utf8ToSjis(utf8), sjis);
  EXPECT_EQ(SjisToUtf8(sjis), utf8);
}

// One byte is one cell; a full-width character is two and is never split; a lead byte at
// the very end is a character of its own.
TEST(SjisTest, CharactersAndCells) {
  const std::string text = "a" + Utf8ToSjis("あい") + "b\x82";  // a, two full-width, b, lead
  const std::pair<size_t, size_t> starts[] = {{0, 1}, {1, 2}, {3, 2}, {5, 1}, {6, 1}};
  for (const auto& [start, length] : starts) EXPECT_EQ(CharLength(text, start), length) << start;
  const struct {
    int cells;
    size_t fitted;
  } fits[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {6, 6}, {7, 7}, {80, 7}};
  for (const auto& f : fits) EXPECT_EQ(FitCells(text, f.cells), f.fitted) << f.cells;
  EXPECT_EQ(TextCells(text), 7);
  EXPECT_EQ(TextCells(""), 0);
}

TEST(SjisTest, DigitsAndTheFullWidthBlank) {
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(IsDigit(static_cast<char>(b)), b >= '0' && b <= '9') << b;
  }
  EXPECT_FALSE(IsDigit(Utf8ToSjis("１")[1]));  // a full-width digit is none
  const std::string blank = Utf8ToSjis("a　");
  EXPECT_FALSE(IsFullWidthBlank(blank, 0));
  EXPECT_TRUE(IsFullWidthBlank(blank, 1));
  EXPECT_FALSE(IsFullWidthBlank(blank, 2));               // the trail byte alone
  EXPECT_FALSE(IsFullWidthBlank(blank.substr(0, 2), 1));  // cut off at the end
}

TEST(SjisTest, LeadBytes) {
  for (int b = 0; b < 256; ++b) {
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(IsSjisLeadByte(static_cast<uint8_t>(b)), lead) << b;
  }
}

TEST(SjisTest, Utf8TextNeedsWideCharactersAndNoFaults) {
  const struct {
    std::string text;
    bool utf8;
  } cases[] = {
      {"", false},
      {"Port=2\r\n", false},               // ASCII alone is read as it stands
      {"caf\xC3\xA9", false},              // two-byte characters alone are not enough
      {"\xE3\x81\x82", true},              // あ
      {"a\xF0\x9F\x98\x80", true},         // an emoji, four bytes
      {"\xC3\xA7\xE3\x81\x82\r\n", true},  // ç あ
      {"\x82\xa0\x82\xa2", false},         // あい in Shift-JIS
      {"\xC3\xA7\xC3\xA8", false},      // ﾃｧﾃｨ in Shift-JIS: valid UTF-8, no wide character
      {"\xE3\x81\x82\xC0\x80", false},  // an overlong NUL after あ
      {"\xE0\x80\xAF\xE3\x81\x82", false},  // an overlong three-byte form
      {"\xED\xA0\x80", false},              // a surrogate
      {"\xF4\x90\x80\x80", false},          // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xE3\x81", false},          // cut off at the end
      {"\xE3\x81\x82\x80", false},  // a stray continuation byte
      {"\xE3\x81\x82\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUtf8Text(c.text), c.utf8) << c.text;
}

// In place, the text is converted as Utf8ToSjis converts it, and the replaced characters
// are counted with the place of the first in the result.
TEST(SjisTest, InPlaceConversionMatchesTheCopyingOne) {
  const struct {
    std::string utf8;
    std::size_t replaced;
    std::size_t first;
  } cases[] = {
      {"", 0, 0},
      {"ぴるん 温度計 ｱｲｳ ① 〜 −", 0, 0},
      {"U25\r\n暑い€\r\n\xF0\x9F\x98\x80", 2, 9},
      {"a\xFFz\xE3\x81", 2, 1},
      {std::string(1000, 'x') + "あ€", 1, 1002},
  };
  for (const auto& c : cases) {
    std::string text = c.utf8;
    const InPlaceConversion conversion = Utf8ToSjisInPlace(text);
    EXPECT_EQ(text, Utf8ToSjis(c.utf8)) << c.utf8;
    EXPECT_EQ(conversion.replaced, c.replaced) << c.utf8;
    if (c.replaced != 0) {
      EXPECT_EQ(conversion.first_replaced, c.first) << c.utf8;
      EXPECT_EQ(text[conversion.first_replaced], '?') << c.utf8;
    }
  }
  // Longer than the converter's buffer many times over, with a kana cut at its edges.
  std::string utf8;
  for (int i = 0; i < 5000; ++i) utf8 += i % 7 == 0 ? "a" : "温";
  std::string text = utf8;
  EXPECT_EQ(Utf8ToSjisInPlace(text).replaced, 0u);
  EXPECT_EQ(text, Utf8ToSjis(utf8));
}

}  // namespace
}  // namespace machine
