// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Numbers in texts, the way the windows and the input box read and write them.

#include <string>
#include <string_view>

namespace core {

// The number at the start of `text`. Leading blanks (ASCII blanks, tabs and the full-width
// blank) are skipped; then an optional sign, digits, a decimal point and an exponent
// (E or D, optionally signed) are taken, or after "&H" hexadecimal digits, after "&O" (or a
// bare "&") octal digits. Reading stops at the first character that cannot continue the
// number; a text that does not begin with a number gives 0. A number beyond the range of a
// double saturates at the largest double of its sign.
double ReadNumber(std::string_view text);

// The number text of `value` held as a single-precision float: a blank before a
// non-negative number, a minus sign before a negative one, then at most 7 significant
// digits without trailing zeros. A whole number has no decimal point (23 -> " 23"), a
// fraction below 1 has no leading zero (0.5 -> " .5"). Numbers of 10^7 or more, or below
// 10^-7, are written with an exponent of at least two digits (" 1.234568E+07", " 1E-08").
// Values beyond the float range saturate at the largest float of their sign; NaN gives " 0".
std::string NumberText(double value);

}  // namespace core
