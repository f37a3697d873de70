// SPDX-License-Identifier: GPL-2.0-or-later
// The sensor-table reader on arbitrary content. The same content is read into two tables
// that start out different, so the elements that kept their value show; the error number
// must say whether there were any.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/error_trap.h"
#include "core/sensor_tables.h"
#include "core/state.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);

  core::SensorTable first;
  core::SensorTable second;
  first.fill(1111);
  second.fill(-2222);
  const int16_t error = core::ReadTableValues(content, first);
  FUZZ_CHECK(core::ReadTableValues(content, second) == error);
  FUZZ_CHECK(error == 0 || error == platform::kNumberOverflow || error == platform::kInputPastEnd);

  int kept = 0;
  for (int i = 0; i < core::kTableSize; ++i) {
    if (first[static_cast<std::size_t>(i)] != second[static_cast<std::size_t>(i)]) ++kept;
  }
  FUZZ_CHECK((kept == 0) == (error == 0));
  // Values are whole degrees read from the text, and need at least one byte each.
  FUZZ_CHECK(static_cast<std::size_t>(core::kTableSize - kept) <= size);
  // A content without a CR is all title line: nothing is read.
  if (content.substr(0, content.find('\x1a')).find('\r') == std::string_view::npos) {
    FUZZ_CHECK(kept == core::kTableSize && error == platform::kInputPastEnd);
  }
  return 0;
}
