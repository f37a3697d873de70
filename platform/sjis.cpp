#include "platform/sjis.h"

#include <iconv.h>

#include <cassert>
#include <cerrno>
#include <cstring>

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

bool IsUtf8Text(std::string_view text) {
  bool wide = false;
  std::size_t i = 0;
  const auto byte = [&](std::size_t at) {
    return at < text.size() ? static_cast<uint8_t>(text[at]) : uint8_t{0};
  };
  const auto continuation = [&](std::size_t at) { return (byte(at) & 0xC0) == 0x80; };
  while (i < text.size()) {
    const uint8_t lead = byte(i);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The range of the second byte narrows where a shorter form, a surrogate or a value
    // above U+10FFFF would begin.
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (byte(i + 1) < low || byte(i + 1) > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if (!continuation(i + k)) return false;
    }
    wide |= length >= 3;
    i += length;
  }
  return wide;
}

InPlaceConversion Utf8ToSjisInPlace(std::string& text) {
  InPlaceConversion result;
  Converter converter("CP932", "UTF-8");
  char* const data = text.data();
  std::size_t read = 0;   // the input before it has been converted
  std::size_t write = 0;  // the result before it, never beyond `read`
  const auto replace = [&](std::size_t input_bytes) {
    read += input_bytes;
    if (result.replaced++ == 0) result.first_replaced = write;
    data[write++] = '?';
  };
  while (read < text.size()) {
    const std::string_view rest(data + read, text.size() - read);
    if (!converter.ok()) {  // only ASCII can pass
      if (static_cast<uint8_t>(rest[0]) < 0x80) {
        data[write++] = data[read++];
      } else {
        replace(Utf8SequenceLength(rest));
      }
      continue;
    }
    char* in_ptr = data + read;
    size_t in_left = rest.size();
    char buffer[256];
    char* out_ptr = buffer;
    size_t out_left = sizeof buffer;
    const int error = converter.Step(&in_ptr, &in_left, &out_ptr, &out_left);
    read = static_cast<std::size_t>(in_ptr - data);
    // Each character converted takes no more bytes than it had, so the result so far ends
    // at or before the input converted so far: the copy overwrites only consumed input.
    const auto produced = static_cast<std::size_t>(out_ptr - buffer);
    assert(write + produced <= read);
    std::memcpy(data + write, buffer, produced);
    write += produced;
    if (error == 0 || error == E2BIG || read == text.size()) continue;
    // EILSEQ (no Shift-JIS form, or not UTF-8) or EINVAL (cut off at the end).
    replace(Utf8SequenceLength(std::string_view(data + read, text.size() - read)));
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
