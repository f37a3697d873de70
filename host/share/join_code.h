// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The join code in the share's address (http://HOST:8765/k7m2qa9x): made anew for each run
// of the program, so that only those who scanned the teacher's code reach the lesson. Its
// 31^8 (8.5e11) codes, with the share's limits on wrong codes (fair_share.h), hold against
// guessing: 1000 addresses guessing together, each at most 10 a minute, need 80 years on
// average.

#include <string>

namespace share {

inline constexpr int kJoinCodeLength = 8;

// Eight random letters and digits from the 31 that cannot be mistaken for one another (no
// 0 o 1 l i), in small letters; the share reads them in any case.
std::string NewJoinCode();

}  // namespace share
