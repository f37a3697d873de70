#include "platform/sjis.h"

#include <iconv.h>

#include <cassert>
#include <cerrno>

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
