// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/share/join_code.h"

#include <random>
#include <string_view>

namespace share {

// Draws each character independently from 31 letters and digits, so a character may occur twice,
// with the random device feeding the distribution directly.
std::string NewJoinCode() {
  static constexpr std::string_view kLetters = "abcdefghjkmnpqrstuvwxyz23456789";
  std::random_device device;
  // Both bounds are inclusive, hence the minus one.
  std::uniform_int_distribution<size_t> pick(0, kLetters.size() - 1);
  std::string code;
  for (int i = 0; i < kJoinCodeLength; ++i) code += kLetters[pick(device)];
  return code;
}

}  // namespace share
