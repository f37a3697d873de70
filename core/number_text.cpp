// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "machine/blanks.h"
#include "machine/sjis.h"
#include "platform/decimal.h"

namespace core {
namespace {

size_t SkipBlanks(std::string_view text) {
  size_t i = 0;
  for (;;) {
    if (i < text.size() && machine::IsBlank(text[i])) {
      ++i;
    } else if (machine::IsFullWidthBlank(text, i)) {
      i += 2;  // the full-width blank
    } else {
      return i;
    }
  }
}

using machine::IsDigit;

// 99 lies above both radixes in use, so one comparison with the radix ends the digit run: "8"
// stops an octal number and "G" a hexadecimal one.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Infinity compares greater than kMax and so becomes kMax too. Clamping after every digit keeps a
// very long digit run finite.
double Saturate(double v) {
  constexpr double kMax = std::numeric_limits<double>::max();
  if (v > kMax) return kMax;
  if (v < -kMax) return -kMax;
  return v;
}

// Digits of base 8 or 16 from `i` on.
double ReadRadix(std::string_view text, size_t i, int radix) {
  double value = 0;
  for (; i < text.size() && DigitValue(text[i]) < radix; ++i) {
    value = Saturate(value * radix + DigitValue(text[i]));
  }
  return value;
}

}  // namespace

// The text is first reduced to a clean number and only then converted, so trailing characters
// never reach the converter: "12abc" gives 12.
double ReadNumber(std::string_view text) {
  size_t i = SkipBlanks(text);
  if (i < text.size() && text[i] == '&') {
    ++i;
    // "&HFF" gives 15 * 16 + 15 = 255 and "&17" gives 1 * 8 + 7 = 15. A prefix without digits
    // gives 0. The prefix is looked for before the sign, so "-&H10" also gives 0.
    if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) return ReadRadix(text, i + 1, 16);
    if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) return ReadRadix(text, i + 1, 8);
    return ReadRadix(text, i, 8);
  }

  // Copy what belongs to the number into a plain "[-]digits[.digits][e[-]digits]" text.
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  bool any_digit = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) number += text[i], any_digit = true;
  if (i < text.size() && text[i] == '.') {
    number += '.';
    for (++i; i < text.size() && IsDigit(text[i]); ++i) number += text[i], any_digit = true;
  }
  // Tested before the exponent, so that "E5", "-" and "." give 0 and the exponent always has
  // digits in front of it.
  if (!any_digit) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    // The exponent is collected apart, with its own index, and joined to the number only once a
    // digit has been seen. D is rewritten as "e" on the way: "2D3" becomes "2e3".
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    const size_t first_digit = j;
    for (; j < text.size() && IsDigit(text[j]); ++j) exponent += text[j];
    if (j > first_digit) number += exponent;  // "1E" and "1E+" are just 1
  }

  double value = 0;
  const char* begin = number.data();
  const char* end = number.data() + number.size();
  const auto [ptr, ec] = platform::ReadDecimal(begin, end, value);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: which one shows in the exponent's sign.
    const bool tiny = number.find("e-") != std::string::npos;
    const bool negative = number[0] == '-';
    if (tiny) return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
  }
  if (ec != std::errc() || ptr != end) return 0;
  return value;
}

std::string NumberText(double value) {
  if (std::isnan(value)) return " 0";
  // The clamp comes before the cast, because converting a double outside the float range is
  // undefined.
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  if (value > kFloatMax) value = kFloatMax;
  if (value < -kFloatMax) value = -kFloatMax;
  const float f = static_cast<float>(value);
  // A negative value that rounds to zero as a float gets the blank, not the minus: -1e-50 gives "
  // 0".
  std::string text = std::signbit(f) && f != 0 ? "-" : " ";
  if (f == 0) return text + "0";

  // Seven significant digits "d.dddddde[+-]x" and the decimal exponent.
  const std::string scientific = platform::ScientificDecimal(std::fabs(f), 6);
  const std::string_view sci(scientific);
  const size_t e_at = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_at)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  // from_chars accepts a minus sign but no plus sign, so a plus is stepped over.
  std::from_chars(sci.data() + e_at + 1 + (sci[e_at + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                  exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  // The exponent is the one after rounding to seven digits, so it decides the form of what is
  // really printed. 9999999.6 becomes 10000000 as a float and is written " 1E+07", while 1e-7
  // still fits the plain form as " .0000001".
  if (exponent >= 7 || exponent < -7) {
    text += digits[0];
    if (digits.size() > 1) text += "." + digits.substr(1);
    const int magnitude = std::abs(exponent);
    text += exponent < 0 ? "E-" : "E+";
    if (magnitude < 10) text += '0';
    return text + std::to_string(magnitude);
  }
  // 0.00125 has the digits "125" and exponent -3, so two zeros follow the point: " .00125".
  if (exponent < 0)
    return text + "." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  // Exponent 3 means four whole digits. 1200 has only "12" left after trimming and gets its two
  // zeros back; 1234.5 has "12345" and is split after the fourth digit.
  const size_t whole = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= whole) return text + digits + std::string(whole - digits.size(), '0');
  return text + digits.substr(0, whole) + "." + digits.substr(whole);
}

}  // namespace core
