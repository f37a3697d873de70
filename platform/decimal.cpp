// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/decimal.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads the text back as a T, correctly rounded (strtod, strtof; the program keeps the "C"
// locale, so the point is '.').
template <typename T>
T ReadBack(const char* text) {
  if constexpr (sizeof(T) == sizeof(float)) {
    return std::strtof(text, nullptr);
  } else {
    return std::strtod(text, nullptr);
  }
}

// The shortest digits d1 d2 ... dn and exponent e with value = d1.d2...dn x 10^e that read
// back as `value`: for each length the nearest n digits, or where that misses (beside a
// power of two, whose neighbours are unevenly far) the next n digits up or down.
// Pre: value is finite and not zero.
template <typename T>
void ShortestDigits(T value, std::string& digits, int& exponent) {
  constexpr int kMaxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
  const T magnitude = std::fabs(value);
  uint64_t limit = 1;  // 10^n
  for (int n = 1; n <= kMaxDigits; ++n) {
    limit *= 10;
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", n - 1, static_cast<double>(magnitude));
    const char* e_at = std::strchr(text, 'e');
    uint64_t nearest = 0;
    for (const char* p = text; p < e_at; ++p) {
      if (IsDigit(*p)) nearest = nearest * 10 + static_cast<uint64_t>(*p - '0');
    }
    exponent = std::atoi(e_at + 1);
    for (const uint64_t candidate : {nearest, nearest + 1, nearest - 1}) {
      if (candidate < limit / 10 || candidate >= limit) continue;
      char back[64];
      std::snprintf(back, sizeof back, "%llue%d", static_cast<unsigned long long>(candidate),
                    exponent - (n - 1));
      if (ReadBack<T>(back) == magnitude || n == kMaxDigits) {
        digits = std::to_string(candidate);
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        return;
      }
    }
  }
}

template <typename T>
std::string Shortest(T value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  const std::string sign = std::signbit(value) ? "-" : "";
  if (std::isinf(value)) return sign + "inf";
  if (value == 0) return sign + "0";
  std::string digits;
  int exponent = 0;
  ShortestDigits(value, digits, exponent);
  const int n = static_cast<int>(digits.size());

  std::string scientific = digits.substr(0, 1);
  if (n > 1) scientific += "." + digits.substr(1);
  char exponent_text[16];
  std::snprintf(exponent_text, sizeof exponent_text, "e%c%02d", exponent < 0 ? '-' : '+',
                std::abs(exponent));
  scientific += exponent_text;

  std::string fixed;
  if (exponent >= n - 1) {
    // A whole number: its exact digits, which may run on past the shortest ones.
    char whole[512];
    std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(value)));
    fixed = whole;
  } else if (exponent >= 0) {
    fixed = digits.substr(0, static_cast<size_t>(exponent) + 1) + "." +
            digits.substr(static_cast<size_t>(exponent) + 1);
  } else {
    fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

}  // namespace

std::from_chars_result ReadDecimal(const char* first, const char* last, double& value) {
  const char* p = first;
  std::string number;
  if (p < last && *p == '-') number += *p++;
  bool any_digit = false;
  bool nonzero_digit = false;
  for (; p < last && IsDigit(*p); ++p) {
    number += *p;
    any_digit = true;
    nonzero_digit = nonzero_digit || *p != '0';
  }
  if (p < last && *p == '.') {
    number += '.';
    for (++p; p < last && IsDigit(*p); ++p) {
      number += *p;
      any_digit = true;
      nonzero_digit = nonzero_digit || *p != '0';
    }
  }
  if (!any_digit) return {first, std::errc::invalid_argument};
  if (p < last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    std::string exponent = "e";
    if (q < last && (*q == '+' || *q == '-')) exponent += *q++;
    const char* exponent_digits = q;
    for (; q < last && IsDigit(*q); ++q) exponent += *q;
    if (q > exponent_digits) {
      number += exponent;
      p = q;
    }
  }
  const double read = std::strtod(number.c_str(), nullptr);
  if (std::isinf(read) || (read == 0 && nonzero_digit)) return {p, std::errc::result_out_of_range};
  value = read;
  return {p, std::errc()};
}

std::string ShortestDecimal(double value) {
  return Shortest(value);
}

std::string ShortestDecimal(float value) {
  return Shortest(value);
}

std::string ScientificDecimal(double value, int digits) {
  char text[512];
  std::snprintf(text, sizeof text, "%.*e", digits, value);
  return text;
}

}  // namespace platform
