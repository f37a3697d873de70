// The reader of kept runs on arbitrary bytes: either rows that the writer writes back into
// a file the reader gives the same rows for, or a refusal naming a row.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "records/run_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const records::RunParseResult result = records::ParseRun(text);
  if (!result.ok()) {
    FUZZ_CHECK(result.rows.empty());
    FUZZ_CHECK(result.error_row >= 1);
    const std::string prefix = "row " + std::to_string(result.error_row) + ": ";
    FUZZ_CHECK(result.status.error.compare(0, prefix.size(), prefix) == 0);
    return 0;
  }
  FUZZ_CHECK(!result.rows.empty());
  FUZZ_CHECK(result.rows.size() <= static_cast<std::size_t>(records::kRunMaxRows));
  std::string written = std::string(records::kRunHeader) + "\n";
  for (std::size_t i = 0; i < result.rows.size(); ++i) {
    if (i > 0) FUZZ_CHECK(result.rows[i].tenths >= result.rows[i - 1].tenths);
    written += records::RunLine(static_cast<int>(i), result.rows[i]);
  }
  const records::RunParseResult again = records::ParseRun(written);
  FUZZ_CHECK(again.ok());
  FUZZ_CHECK(again.rows == result.rows);
  return 0;
}
