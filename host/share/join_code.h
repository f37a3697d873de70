// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The join code in the share's address (http://HOST:8765/k7m2qa): made anew for each run of
// the program, so that only those who scanned the teacher's code reach the lesson.

#include <string>

namespace share {

inline constexpr int kJoinCodeLength = 6;

// Six random letters and digits, without those easily mistaken for one another (0 o 1 l i).
std::string NewJoinCode();

}  // namespace share
