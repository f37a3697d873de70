// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/font.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "machine/sjis.h"

namespace machine {
namespace {

// The glyph as text, '#' for a set pixel, one line per row.
std::string Picture(const uint16_t* rows, int width) {
  std::string s;
  for (int r = 0; r < 16; ++r) {
    // Bit 15 is the leftmost pixel, so with width 8 only the high byte of a row is read.
    for (int x = 0; x < width; ++x) s += (rows[r] & (0x8000 >> x)) ? '#' : '.';
    // The newline makes a row width + 1 characters long. The tests cut rows out by that: 17
    // characters a row for a full-width picture, 9 for a half-width one.
    s += '\n';
  }
  return s;
}

// Half-width rows are 8 bits wide. Shifting them into the high byte puts their leftmost bit, 0x80,
// at 0x8000, where Picture starts reading.
std::string HalfPicture(uint8_t byte) {
  uint16_t rows[16];
  for (int r = 0; r < 16; ++r) rows[r] = static_cast<uint16_t>(HalfWidthGlyph(byte)[r] << 8);
  return Picture(rows, 8);
}

std::string FullPicture(const char* utf8) {
  const std::string sjis = Utf8ToSjis(utf8);
  // EXPECT rather than ASSERT, because ASSERT works only in functions that return void. A
  // character that does not convert to two bytes is reported with its UTF-8 text.
  EXPECT_EQ(sjis.size(), 2u) << utf8;
  return Picture(FullWidthGlyph(sjis[0], sjis[1]), 16);
}

// The columns that hold a set pixel in any row.
uint16_t UsedColumns(const uint16_t* rows) {
  uint16_t used = 0;
  // Column x stays at bit 15 - x, so a mask on the result asks about columns over the whole
  // height: 0xFF00 is columns 0..7, 0x00FF columns 8..15.
  for (int r = 0; r < 16; ++r) used |= rows[r];
  return used;
}

TEST(FontTest, AsciiLetter) {
  EXPECT_EQ(HalfPicture('A'),
            "........\n"
            "........\n"
            "........\n"
            "........\n"
            "...##...\n"
            "..#..#..\n"
            "..#..#..\n"
            ".#....#.\n"
            ".#....#.\n"
            ".######.\n"
            ".#....#.\n"
            ".#....#.\n"
            ".#....#.\n"
            ".#....#.\n"
            "........\n"
            "........\n");
}

TEST(FontTest, FullWidthGlyphsUseSixteenColumns) {
  for (const char* c : {"あ", "漢", "温", "ピ"}) {
    const std::string sjis = Utf8ToSjis(c);
    const uint16_t used = UsedColumns(FullWidthGlyph(sjis[0], sjis[1]));
    EXPECT_NE(used & 0xFF00, 0) << c;  // ink in the left half
    EXPECT_NE(used & 0x00FF, 0) << c;  // and in the right half
  }
  // As Unifont draws it.
  EXPECT_EQ(FullPicture("あ"),
            "................\n"
            ".......#........\n"
            ".......#........\n"
            ".......#.##.....\n"
            "...######.......\n"
            "......#.........\n"
            "......#...#.....\n"
            "......#######...\n"
            ".....##...#..#..\n"
            "....#.#..#....#.\n"
            "...#..#.#.....#.\n"
            "..#....#......#.\n"
            "..#...#......#..\n"
            "...###......#...\n"
            "..........##....\n"
            "................\n");
  EXPECT_EQ(FullPicture("漢").substr(0, 17 * 2),
            "..#.....#...#...\n"
            "...#....#...#...\n");
}

TEST(FontTest, NarrowFullWidthGlyphsAreCentred) {
  // Unifont draws these 8 wide; in two cells they stand in columns 4..11.
  for (const char* c : {"℃", "○", "→"}) {
    const std::string sjis = Utf8ToSjis(c);
    const uint16_t used = UsedColumns(FullWidthGlyph(sjis[0], sjis[1]));
    // A blank glyph would pass the margin check below, so ink is required first.
    EXPECT_NE(used, 0) << c;
    // 0xF00F covers columns 0..3 and 12..15, the margins on both sides of a centred 8-wide glyph.
    EXPECT_EQ(used & 0xF00F, 0) << c;
  }
  // Unifont's 8-wide ℃ moved 4 columns to the right.
  EXPECT_EQ(FullPicture("℃").substr(0, 17 * 5),
            ".....#..........\n"
            "....#.#.........\n"
            "....#.#.........\n"
            ".....#..........\n"
            "......####......\n");
}

// Unifont's glyphs of `code_points` as the font puts them in two cells: 16 rows, an 8-wide
// glyph centred.
std::map<uint32_t, std::string> UnifontPictures(const std::set<uint32_t>& code_points) {
  // Holds only the code points found in the file, so callers must check contains() before at().
  std::map<uint32_t, std::string> pictures;
  std::ifstream in(ONDOKEI_UNIFONT_HEX);
  // If the file cannot be opened this records a failure and the map comes back empty.
  EXPECT_TRUE(in) << ONDOKEI_UNIFONT_HEX;
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const uint32_t cp = static_cast<uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    if (!code_points.contains(cp)) continue;
    const std::string bits = line.substr(colon + 1);
    // A line is the code point, a colon and the bitmap, all in hex. 32 digits make 2 per row, an
    // 8-wide glyph; 64 make 4 per row, a 16-wide one.
    const size_t digits = bits.size() / 16;
    uint16_t rows[16];
    for (int r = 0; r < 16; ++r) {
      const auto v =
          static_cast<uint16_t>(std::stoul(bits.substr(r * digits, digits), nullptr, 16));
      // Shifting by 4 moves an 8-wide row to columns 4..11. For example 0x81 becomes 0x0810, which
      // sets columns 4 and 11.
      rows[r] = digits == 2 ? static_cast<uint16_t>(v << 4) : v;
    }
    pictures[cp] = Picture(rows, 16);
  }
  return pictures;
}

TEST(FontTest, CodesWhereJisAndCodePage932DifferLookLikeTheJisCharacter) {
  struct Case {
    uint8_t lead, trail;
    uint32_t jis, microsoft;
  };
  // Each case has the two bytes, then the code point JIS gives them, then the one code page 932
  // gives them.
  const Case cases[] = {
      {0x81, 0x5F, 0x005C, 0xFF3C}, {0x81, 0x60, 0x301C, 0xFF5E}, {0x81, 0x61, 0x2016, 0x2225},
      {0x81, 0x7C, 0x2212, 0xFF0D}, {0x81, 0x91, 0x00A2, 0xFFE0}, {0x81, 0x92, 0x00A3, 0xFFE1},
      {0x81, 0xCA, 0x00AC, 0xFFE2},
  };
  std::set<uint32_t> wanted;
  // Both readings are collected first so that one pass over the font file fetches them all.
  for (const Case& c : cases) wanted.insert({c.jis, c.microsoft});
  const std::map<uint32_t, std::string> unifont = UnifontPictures(wanted);
  for (const Case& c : cases) {
    // The int casts make the bytes print as hex numbers; a uint8_t would print as a character.
    SCOPED_TRACE(testing::Message() << std::hex << int{c.lead} << int{c.trail});
    ASSERT_TRUE(unifont.contains(c.jis) && unifont.contains(c.microsoft));
    const std::string shown = Picture(FullWidthGlyph(c.lead, c.trail), 16);
    EXPECT_EQ(shown, unifont.at(c.jis));
    // Shows that the two drawings differ, without which the match above would not tell which
    // reading the font follows.
    EXPECT_NE(shown, unifont.at(c.microsoft));
  }
  // The bytes still convert as code page 932 has them.
  EXPECT_EQ(SjisToUtf8("\x81\x60"), "\xEF\xBD\x9E");  // U+FF5E

  // The wave dash of the settings dialog's "（～５０）" is a wave at mid height.
  const uint16_t* wave = FullWidthGlyph(0x81, 0x60);
  int inked_rows = 0;
  for (int r = 0; r < 16; ++r) {
    if (wave[r] == 0) continue;
    ++inked_rows;
    EXPECT_TRUE(r >= 6 && r <= 9) << "ink in row " << r;
  }
  // The loop above accepts a glyph without ink, and a flat line one row high; this rules out both.
  EXPECT_GE(inked_rows, 2);
}

TEST(FontTest, HalfWidthKatakanaAndHostCharacters) {
  const std::string a = Utf8ToSjis("ｱ");
  ASSERT_EQ(a, "\xB1");
  EXPECT_TRUE(HasGlyph(0xB1));
  // Rows 2 to 4 of the picture, at 9 characters a row.
  EXPECT_EQ(HalfPicture(0xB1).substr(2 * 9, 9 * 3),
            ".#######\n"
            ".......#\n"
            "....#..#\n");
  // Byte 0x5C shows a yen sign.
  EXPECT_EQ(HalfPicture(0x5C).substr(4 * 9, 9 * 7),
            ".#.....#\n"
            "..#...#.\n"
            "...#.#..\n"
            "....#...\n"
            ".#######\n"
            "....#...\n"
            ".#######\n");
  EXPECT_NE(HalfPicture(0x7E), HalfPicture(' '));
}

TEST(FontTest, CodesWithoutAGlyphShowTheEmptyBox) {
  // The top three rows are enough to recognise the box; comparisons are cut to this length.
  const std::string box =
      "................\n"
      ".##############.\n"
      ".#............#.\n";
  EXPECT_EQ(FullPicture("\xEE\x80\x80").substr(0, box.size()), box);  // U+E000, user area F040
  EXPECT_EQ(Picture(FullWidthGlyph(0xF0, 0x40), 16).substr(0, box.size()), box);
  EXPECT_EQ(Picture(FullWidthGlyph(0x82, 0x7F), 16).substr(0, box.size()), box);  // no trail
  // HasGlyph takes a two-byte code as lead << 8 | trail, and a value below 0x100 as a single byte.
  EXPECT_FALSE(HasGlyph(0xF040));
  EXPECT_FALSE(HasGlyph(0xF9FC));
  EXPECT_FALSE(HasGlyph(0xA0));
  EXPECT_FALSE(HasGlyph(0x82));  // a lead byte alone
  EXPECT_EQ(HalfPicture(0xA0).substr(0, 18), "........\n.######.\n");
}

// Every character code page 932 can encode, outside the user-defined area, has a glyph.
TEST(FontTest, EveryShiftJisCharacterHasAGlyph) {
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int characters = 0;
  auto encodable = [cd](std::string bytes) {
    // Null buffers put the converter back in its initial state, so a sequence rejected earlier
    // cannot affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = bytes.data();
    size_t in_left = bytes.size();
    char out[16];
    char* out_ptr = out;
    size_t out_left = sizeof out;
    // The bytes count as a character only if the conversion succeeds and uses them all. An
    // incomplete sequence makes iconv return -1.
    return iconv(cd, &in, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1) && in_left == 0;
  };
  for (int b = 0x20; b < 0x100; ++b) {
    // Lead bytes are left to the loop below, which tries them with their trails.
    if (IsSjisLeadByte(b) || !encodable(std::string(1, static_cast<char>(b)))) continue;
    ++characters;
    EXPECT_TRUE(HasGlyph(b)) << std::hex << b;
  }
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    // Leads F0..F9 are the user-defined area, whose codes show the box. FA..FC lie above it and
    // are still checked.
    if (!IsSjisLeadByte(lead) || (lead >= 0xF0 && lead <= 0xF9)) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      // The trail range is wider than the code page fills, so iconv decides which pairs are
      // characters and unassigned ones are skipped.
      if (!encodable({static_cast<char>(lead), static_cast<char>(trail)})) continue;
      ++characters;
      EXPECT_TRUE(HasGlyph(static_cast<uint16_t>(lead << 8 | trail))) << std::hex << lead << trail;
    }
  }
  iconv_close(cd);
  EXPECT_GT(characters, 7000);  // the conversion really ran over the whole code page
}

}  // namespace
}  // namespace machine
