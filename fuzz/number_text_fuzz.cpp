// SPDX-License-Identifier: GPL-2.0-or-later
// Numbers in texts as the input box reads them (ReadNumber) and the windows write them
// (NumberText): reading any text gives a finite number, and the text of a number reads back
// as that number to its seven significant digits.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "core/number_text.h"
#include "fuzz/fuzz_check.h"

namespace {

void CheckNumberText(double value) {
  const std::string text = core::NumberText(value);
  // The longest: a sign, the point, six zeros and seven digits (" .0000001234567").
  FUZZ_CHECK(text.size() >= 2 && text.size() <= 15);
  FUZZ_CHECK(text[0] == ' ' || text[0] == '-');
  if (std::isnan(value)) {
    FUZZ_CHECK(text == " 0");
    return;
  }
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  const auto shown =
      static_cast<double>(static_cast<float>(std::fmax(-kFloatMax, std::fmin(kFloatMax, value))));
  const double read_back = core::ReadNumber(text);
  FUZZ_CHECK(std::fabs(read_back - shown) <= 5e-7 * std::fabs(shown));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double value = core::ReadNumber(text);
  FUZZ_CHECK(std::isfinite(value));
  CheckNumberText(value);
  if (size >= sizeof(double)) {
    double raw = 0;
    std::memcpy(&raw, data, sizeof raw);
    CheckNumberText(raw);
  }
  return 0;
}
