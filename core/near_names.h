// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How far apart two names are as typed: the fewest single-character edits (an insertion, a
// deletion, a substitution, or the exchange of two neighbours) that turn one into the
// other, the ASCII letters compared without regard to case. "Maxx", "Mx" and "Mxa" are
// each one edit from "Max".

#include <cstddef>
#include <string_view>

namespace core {

// The edit distance of `a` and `b` (the optimal string alignment: no character is edited
// twice), bytes compared with A-Z and a-z the same.
std::size_t EditDistance(std::string_view a, std::string_view b);

}  // namespace core
