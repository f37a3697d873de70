// SPDX-License-Identifier: GPL-2.0-or-later
// Builds the program's text font from GNU Unifont's Japanese hex file.
//
//   fontgen UNIFONT_JP_HEX OUTPUT_CPP
//
// Writes the tables declared in platform/font_data.h: one glyph for every character that
// Shift-JIS (code page 932) can encode, found by converting every single byte and every
// lead/trail pair with iconv. Single bytes are 8 x 16, two-byte characters 16 x 16; a
// two-byte character whose Unifont glyph is only 8 wide is centred in its 16 columns. The
// user-defined area (lead bytes F0..F9) and codes without a glyph get the empty box. Where
// code page 932 and JIS X 0208 give a code different characters, the JIS one's glyph is
// taken (kJisLooks).

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace fontgen {

// The PC-98 text font shows JIS X 0201 Roman at 0x5C and 0x7E: a yen sign and an overline.
// Code page 932 converts these bytes to ASCII backslash and tilde; only their look differs.
constexpr uint32_t kGlyphFor5C = 0x00A5;
constexpr uint32_t kGlyphFor7E = 0x203E;

// Seven two-byte codes where code page 932 converts to another character than the JIS X 0208
// one the code stands for. The PC-98 font drew the JIS character, so its glyph is shown;
// the bytes and their conversion stay as they are. 81 60 is a wave at mid height, not the
// small tilde at the top of the cell that FULLWIDTH TILDE is in Unifont.
struct JisLook {
  uint16_t code;       // lead << 8 | trail
  uint32_t microsoft;  // what code page 932 converts the code to
  uint32_t jis;        // the JIS X 0208 character, whose glyph is drawn
};
constexpr JisLook kJisLooks[] = {
    {0x815F, 0xFF3C, 0x005C},  // REVERSE SOLIDUS
    {0x8160, 0xFF5E, 0x301C},  // WAVE DASH
    {0x8161, 0x2225, 0x2016},  // DOUBLE VERTICAL LINE
    {0x817C, 0xFF0D, 0x2212},  // MINUS SIGN
    {0x8191, 0xFFE0, 0x00A2},  // CENT SIGN
    {0x8192, 0xFFE1, 0x00A3},  // POUND SIGN
    {0x81CA, 0xFFE2, 0x00AC},  // NOT SIGN
};

using Rows = std::vector<uint16_t>;  // 16 rows; bit 15 is the leftmost pixel

struct HexGlyph {
  int width;  // 8 or 16
  Rows rows;  // for width 8, the glyph is in bits 15..8
};

class Iconv {
 public:
  Iconv() : cd_(iconv_open("UTF-32LE", "CP932")) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The one code point that `bytes` encodes, or nothing when they are no character.
  std::optional<uint32_t> Decode(const std::string& bytes) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size();
    unsigned char out_buffer[16];
    char* out = reinterpret_cast<char*>(out_buffer);
    size_t out_left = sizeof out_buffer;
    if (iconv(cd_, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1)) return {};
    if (in_left != 0 || sizeof out_buffer - out_left != 4) return {};
    return out_buffer[0] | out_buffer[1] << 8 | out_buffer[2] << 16 |
           static_cast<uint32_t>(out_buffer[3]) << 24;
  }

 private:
  iconv_t cd_;
};

bool ReadHex(const char* path, std::unordered_map<uint32_t, HexGlyph>& glyphs) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "fontgen: cannot open " << path << ": " << std::strerror(errno) << "\n";
    return false;
  }
  std::string line;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string bits = line.substr(colon + 1);
    if (bits.size() != 32 && bits.size() != 64) {
      std::cerr << "fontgen: " << path << ":" << line_number << ": unexpected glyph size\n";
      return false;
    }
    HexGlyph glyph{bits.size() == 32 ? 8 : 16, Rows(16)};
    const size_t digits_per_row = bits.size() / 16;
    for (int r = 0; r < 16; ++r) {
      const uint32_t v = std::stoul(bits.substr(r * digits_per_row, digits_per_row), nullptr, 16);
      glyph.rows[r] = static_cast<uint16_t>(glyph.width == 8 ? v << 8 : v);
    }
    glyphs[std::stoul(line.substr(0, colon), nullptr, 16)] = glyph;
  }
  return true;
}

Rows EmptyBox(int width) {
  Rows rows(16, 0);
  const uint16_t sides = static_cast<uint16_t>(0x4000 | (0x8000 >> (width - 2)));
  const uint16_t top = static_cast<uint16_t>(((0xFFFF << (16 - width + 2)) & 0xFFFF) >> 1);
  rows[1] = rows[14] = top;
  for (int r = 2; r < 14; ++r) rows[r] = sides;
  return rows;
}

bool IsLead(int b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
int LeadIndex(int b) {
  return b <= 0x9F ? b - 0x81 : b - 0xE0 + 31;
}

constexpr int kLeadCount = 60;
constexpr int kTrailFirst = 0x40;
constexpr int kTrailCount = 0xFD - kTrailFirst;

int Run(const char* hex_path, const char* out_path) {
  std::unordered_map<uint32_t, HexGlyph> glyphs;
  if (!ReadHex(hex_path, glyphs)) return 1;
  Iconv iconv;
  if (!iconv.ok()) {
    std::cerr << "fontgen: iconv has no CP932\n";
    return 1;
  }
  int missing = 0;

  // Single bytes.
  std::vector<Rows> half(256, EmptyBox(8));
  std::vector<bool> half_present(256, false);
  for (int b = 0; b < 256; ++b) {
    if (IsLead(b)) continue;
    const std::optional<uint32_t> cp = iconv.Decode(std::string(1, static_cast<char>(b)));
    if (!cp) continue;
    if (*cp < 0x20 || *cp == 0x7F) {  // control codes show as blanks
      half[b] = Rows(16, 0);
      half_present[b] = true;
      continue;
    }
    uint32_t shown = *cp;
    if (b == 0x5C) shown = kGlyphFor5C;
    if (b == 0x7E) shown = kGlyphFor7E;
    const auto it = glyphs.find(shown);
    if (it == glyphs.end() || it->second.width != 8) {
      std::cerr << "fontgen: no 8-wide glyph for byte " << b << "\n";
      ++missing;
      continue;
    }
    half[b] = it->second.rows;
    half_present[b] = true;
  }

  // Lead/trail pairs. Glyph 0 is the empty box; characters that decode to the same code
  // point share one glyph.
  std::vector<Rows> full{EmptyBox(16)};
  std::map<uint32_t, uint16_t> index_of_code_point;
  std::vector<uint16_t> full_index(kLeadCount * kTrailCount, 0);
  int narrow = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(lead) || (lead >= 0xF0 && lead <= 0xF9)) continue;
    for (int trail = kTrailFirst; trail < kTrailFirst + kTrailCount; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      std::optional<uint32_t> cp = iconv.Decode(bytes);
      if (!cp) continue;
      for (const JisLook& look : kJisLooks) {
        if (look.code != (lead << 8 | trail)) continue;
        if (*cp != look.microsoft) {
          std::fprintf(stderr, "fontgen: %02X%02X converts to U+%04X, not U+%04X\n", lead, trail,
                       *cp, look.microsoft);
          return 1;
        }
        cp = look.jis;
      }
      uint16_t index = 0;
      if (const auto known = index_of_code_point.find(*cp); known != index_of_code_point.end()) {
        index = known->second;
      } else {
        const auto it = glyphs.find(*cp);
        if (it == glyphs.end()) {
          std::fprintf(stderr, "fontgen: no glyph for %02X%02X (U+%04X)\n", lead, trail, *cp);
          ++missing;
          continue;
        }
        Rows rows = it->second.rows;
        if (it->second.width == 8) {
          for (uint16_t& r : rows) r >>= 4;
          ++narrow;
        }
        index = static_cast<uint16_t>(full.size());
        full.push_back(rows);
        index_of_code_point[*cp] = index;
      }
      full_index[LeadIndex(lead) * kTrailCount + (trail - kTrailFirst)] = index;
    }
  }

  std::ostringstream out;
  out << "// Generated by tools/fontgen from " << hex_path << ". Do not edit.\n"
      << "// " << full.size() - 1 << " two-byte glyphs, " << narrow
      << " of them 8 wide and centred; " << missing << " characters without a glyph.\n"
      << "#include \"machine/font_data.h\"\n\nnamespace machine::font_data {\n\n";
  out << "const uint8_t kHalfRows[256][16] = {\n";
  for (int b = 0; b < 256; ++b) {
    out << "    {";
    for (int r = 0; r < 16; ++r) out << (r ? "," : "") << (half[b][r] >> 8);
    out << "},\n";
  }
  out << "};\n\nconst bool kHalfPresent[256] = {";
  for (int b = 0; b < 256; ++b)
    out << (b ? "," : "") << (b % 32 ? "" : "\n    ") << (half_present[b] ? 1 : 0);
  out << "};\n\nconst uint16_t kFullIndex[kLeadCount * kTrailCount] = {";
  for (size_t i = 0; i < full_index.size(); ++i) {
    out << (i ? "," : "") << (i % 16 ? "" : "\n    ") << full_index[i];
  }
  out << "};\n\nconst int kFullGlyphCount = " << full.size() << ";\n\n";
  out << "const uint16_t kFullRows[][16] = {\n";
  for (const Rows& rows : full) {
    out << "    {";
    for (int r = 0; r < 16; ++r) out << (r ? "," : "") << rows[r];
    out << "},\n";
  }
  out << "};\n\n}  // namespace machine::font_data\n";

  // Write through a temporary so an interrupted build leaves no half a table behind.
  const std::string tmp = std::string(out_path) + ".tmp";
  {
    std::ofstream file(tmp, std::ios::binary);
    file << out.str();
    file.close();
    if (!file) {
      std::cerr << "fontgen: cannot write " << tmp << "\n";
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), out_path) != 0) {
    std::cerr << "fontgen: cannot rename " << tmp << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace fontgen

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fontgen UNIFONT_JP_HEX OUTPUT_CPP\n";
    return 2;
  }
  return fontgen::Run(argv[1], argv[2]);
}
