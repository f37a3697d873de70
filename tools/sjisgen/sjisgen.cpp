// SPDX-License-Identifier: GPL-2.0-or-later
// Builds the Shift-JIS conversion tables from the build machine's code page 932.
//
//   sjisgen OUTPUT_CPP
//
// Writes the tables declared in platform/sjis_data.h, found by converting with iconv every
// single byte, every pair of bytes, and every character of the Basic Multilingual Plane
// (code page 932 reaches no other). It fails when iconv has no CP932, or when the code page
// does something the tables cannot hold (a pair outside the lead and trail ranges, a
// character outside the plane).

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace sjisgen {

constexpr uint16_t kNoCharacter = 0xFFFF;
constexpr int kLeadCount = 60;
constexpr int kTrailFirst = 0x40;
constexpr int kTrailCount = 0xFD - kTrailFirst;

bool IsLead(int b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

int LeadIndex(int b) {
  return b <= 0x9F ? b - 0x81 : b - 0xE0 + 31;
}

// Owns one iconv conversion descriptor; converts whole inputs only.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The whole of `input` converted, or nothing when any of it does not convert.
  std::optional<std::string> Convert(const std::string& input) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    char* in = const_cast<char*>(input.data());
    size_t in_left = input.size();
    char buffer[16];
    char* out = buffer;
    size_t out_left = sizeof buffer;
    if (iconv(cd_, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1)) return {};
    return std::string(buffer, out);
  }

 private:
  iconv_t cd_;
};

// The one character that `bytes` decode to, from UTF-32LE.
std::optional<uint32_t> OneCharacter(const std::optional<std::string>& utf32) {
  if (!utf32 || utf32->size() != 4) return {};
  uint32_t c = 0;
  for (int i = 3; i >= 0; --i) c = c << 8 | static_cast<uint8_t>((*utf32)[i]);
  return c;
}

std::string Utf32(uint32_t c) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(c >> (8 * i));
  return s;
}

bool WriteThroughTemporary(const std::string& text, const char* path) {
  // An interrupted build leaves no half a table behind.
  const std::string tmp = std::string(path) + ".tmp";
  {
    std::ofstream file(tmp, std::ios::binary);
    file << text;
    file.close();
    if (!file) {
      std::cerr << "sjisgen: cannot write " << tmp << "\n";
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path) != 0) {
    std::cerr << "sjisgen: cannot rename " << tmp << ": " << std::strerror(errno) << "\n";
    return false;
  }
  return true;
}

int Run(const char* out_path) {
  Iconv decoder("UTF-32LE", "CP932");
  Iconv encoder("CP932", "UTF-32LE");
  if (!decoder.ok() || !encoder.ok()) {
    std::cerr << "sjisgen: iconv has no CP932\n";
    return 1;
  }
  auto fits = [](uint32_t c) { return c < kNoCharacter && (c < 0xD800 || c > 0xDFFF); };

  std::vector<uint16_t> single(256, kNoCharacter);
  for (int b = 0; b < 256; ++b) {
    if (IsLead(b)) continue;
    const std::optional<uint32_t> c = OneCharacter(decoder.Convert(std::string(1, char(b))));
    if (!c) continue;
    if (!fits(*c)) {
      std::fprintf(stderr, "sjisgen: byte %02X converts to U+%X\n", b, *c);
      return 1;
    }
    single[b] = static_cast<uint16_t>(*c);
  }

  std::vector<uint16_t> pairs(kLeadCount * kTrailCount, kNoCharacter);
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(lead)) continue;
    for (int trail = 0; trail < 256; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      const std::optional<uint32_t> c = OneCharacter(decoder.Convert(bytes));
      if (!c) continue;
      if (trail < kTrailFirst || trail >= kTrailFirst + kTrailCount || !fits(*c)) {
        std::fprintf(stderr, "sjisgen: %02X %02X converts to U+%X\n", lead, trail, *c);
        return 1;
      }
      pairs[LeadIndex(lead) * kTrailCount + (trail - kTrailFirst)] = static_cast<uint16_t>(*c);
    }
  }

  std::ostringstream encodings;
  int encoding_count = 0;
  for (uint32_t c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::optional<std::string> bytes = encoder.Convert(Utf32(c));
    if (!bytes) continue;
    uint16_t value = 0;
    if (bytes->size() == 1) {
      value = static_cast<uint8_t>((*bytes)[0]);
    } else if (bytes->size() == 2 && IsLead(static_cast<uint8_t>((*bytes)[0]))) {
      value = static_cast<uint16_t>(static_cast<uint8_t>((*bytes)[0]) << 8 |
                                    static_cast<uint8_t>((*bytes)[1]));
    } else {
      std::fprintf(stderr, "sjisgen: U+%04X converts to %zu bytes\n", c, bytes->size());
      return 1;
    }
    encodings << (encoding_count % 8 ? " " : "\n    ") << "{" << c << "," << value << "},";
    ++encoding_count;
  }

  std::ostringstream out;
  out << "// Generated by tools/sjisgen from the build machine's CP932. Do not edit.\n"
      << "#include \"machine/sjis_data.h\"\n\nnamespace machine::sjis_data {\n\n"
      << "const uint16_t kSingle[256] = {";
  for (int b = 0; b < 256; ++b) out << (b ? "," : "") << (b % 16 ? "" : "\n    ") << single[b];
  out << "};\n\nconst uint16_t kDouble[kLeadCount * kTrailCount] = {";
  for (size_t i = 0; i < pairs.size(); ++i) {
    out << (i ? "," : "") << (i % 16 ? "" : "\n    ") << pairs[i];
  }
  out << "};\n\nconst Encoding kEncodings[] = {" << encodings.str() << "\n};\n\n"
      << "const int kEncodingCount = " << encoding_count << ";\n\n"
      << "}  // namespace machine::sjis_data\n";
  return WriteThroughTemporary(out.str(), out_path) ? 0 : 1;
}

}  // namespace sjisgen

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: sjisgen OUTPUT_CPP\n";
    return 2;
  }
  return sjisgen::Run(argv[1]);
}
