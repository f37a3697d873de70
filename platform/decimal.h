// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Decimal numbers in text, read and written the same way on every platform. They behave as
// the standard's std::from_chars and std::to_chars for double and float, which some C++
// libraries (the web build's among them) do not provide; underneath are strtod and
// snprintf, which round correctly everywhere.

#include <charconv>
#include <string>

namespace platform {

// Reads a plain decimal number, "[-]digits[.digits][(e|E)[+-]digits]", at the start of
// [first, last) as std::from_chars(first, last, value) does: the longest such prefix is
// taken (no blanks, no '+' in front, no "inf", "nan" or hexadecimal), rounded to nearest.
// No number: std::errc::invalid_argument. A value beyond the range of a double, or one
// that rounds to zero although a digit is not 0: std::errc::result_out_of_range. `value` is
// set only on success.
std::from_chars_result ReadDecimal(const char* first, const char* last, double& value);

// The shortest text that reads back as `value`, as std::to_chars(first, last, value) writes
// it: fixed or scientific notation, whichever is shorter (fixed on a tie), "inf", "nan".
std::string ShortestDecimal(double value);
std::string ShortestDecimal(float value);

// `value` in scientific notation with `digits` digits after the point, "1.234568e+07", as
// std::to_chars(first, last, value, std::chars_format::scientific, digits) writes it.
std::string ScientificDecimal(double value, int digits);

}  // namespace platform
