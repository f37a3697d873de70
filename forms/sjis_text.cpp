// SPDX-License-Identifier: GPL-2.0-or-later
#include "forms/sjis_text.h"

#include <cctype>

#include "machine/sjis.h"

namespace forms {

// Steps through, parses, wraps and encodes Shift-JIS text for the forms, one whole character at a
// time. Scans run forward from a known character start, because a trail byte can have the same
// value as an ASCII character or a lead byte and cannot be recognised alone. Sizes are in bytes,
// which equal screen cells here.
size_t PrevCharStart(std::string_view s, size_t i) {
  size_t pos = 0;
  size_t prev = 0;
  while (pos < i && pos < s.size()) {
    prev = pos;
    pos += machine::CharLength(s, pos);
  }
  return prev;
}

ShownCaption ParseCaption(std::string_view caption) {
  ShownCaption out;
  size_t i = 0;
  while (i < caption.size()) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      // Only the first marked letter or digit becomes the key; later marks are still hidden.
      // "&Y/はい" gives the text "Y/はい", key 'y' and position 0.
      if (caption[i] != '&' && out.access_key == 0) {
        const auto c = static_cast<unsigned char>(caption[i]);
        if (c < 0x80 && std::isalnum(c)) {
          out.access_key = static_cast<char>(std::tolower(c));
          out.access_pos = static_cast<int>(out.text.size());
        }
      }
    } else if (caption[i] == '&') {
      break;  // a lone ampersand at the end marks nothing
    }
    const size_t n = machine::CharLength(caption, i);
    out.text.append(caption.substr(i, n));
    i += n;
  }
  return out;
}

std::vector<std::string> WrapLines(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string current;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(current));
      current.clear();
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    const size_t n = machine::CharLength(text, i);
    // The line breaks before a character that would not fit: at width 5, three full-width
    // characters give lines of 4 and 2 cells.
    if (static_cast<int>(current.size() + n) > width) {
      lines.push_back(std::move(current));
      current.clear();
    }
    current.append(text.substr(i, n));
    i += n;
  }
  // Empty text still yields one empty line, so the result is never empty.
  if (!current.empty() || lines.empty()) lines.push_back(std::move(current));
  return lines;
}

int CharCode(std::string_view s, size_t i) {
  const auto lead = static_cast<uint8_t>(s[i]);
  if (machine::CharLength(s, i) == 1) return lead;
  // あ, bytes 0x82 0xA0, gives 130 * 256 + 160 = 33440. The unsigned casts matter where char is
  // signed.
  return lead * 256 + static_cast<uint8_t>(s[i + 1]);
}

std::string CodeToSjis(int code) {
  // Negative codes give the empty string too.
  if (code <= 0) return {};
  if (code < 256) return std::string(1, static_cast<char>(code));
  return {static_cast<char>((code >> 8) & 0xFF), static_cast<char>(code & 0xFF)};
}

}  // namespace forms
