// SPDX-License-Identifier: GPL-2.0-or-later
// The reader of kept runs on arbitrary bytes: either a refusal naming a row, or rows that
// read back the same from the file the writer makes of them, and from the file that the
// run store writes when the run goes on (today, and at a moment before its last row). Run
// under several time zones (TZ): the rows hold local times as written, which need not exist
// in the zone.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/files.h"
#include "records/run_store.h"

namespace {

class Quiet final : public messages::Diagnostics {
 public:
  void Tell(const messages::MessageKind&, std::vector<std::string>) override {}
};

// A folder for the files of the runs that go on, in memory where the system has it.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp");
    pattern += "/ondokei-run-fuzz-XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    return std::filesystem::path(pattern);
  }();
  return folder;
}

// Goes on with `rows` at local time `now` for two samples, and checks the file.
void CheckContinued(const std::vector<records::RunRow>& rows, std::time_t now) {
  Quiet quiet;
  std::filesystem::path file;
  {
    records::RunStore store(Folder(), quiet);
    store.ContinueRun(rows);
    const int n = static_cast<int>(rows.size());
    store.Record(n, 0, now, rows.back().hundredths);
    if (n + 1 < records::kRunMaxRows) {
      store.Record(n + 1, 500 * platform::kNanosPerMilli, now, rows.front().hundredths);
    }
    FUZZ_CHECK(store.Error().empty());
    file = store.File();
  }
  const platform::Result<std::string> bytes = platform::ReadWholeFile(file);
  FUZZ_CHECK(bytes.ok());
  ::unlink(file.c_str());
  const auto again = records::ParseRun(*bytes);
  FUZZ_CHECK(again.ok());
  FUZZ_CHECK(again->size() == std::min<size_t>(rows.size() + 2, records::kRunMaxRows));
  for (size_t i = 0; i < again->size(); ++i) {
    if (i < rows.size()) FUZZ_CHECK((*again)[i] == rows[i]);
    if (i > 0) FUZZ_CHECK((*again)[i].tenths >= (*again)[i - 1].tenths);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto result = records::ParseRun(text);
  if (!result.ok()) {
    FUZZ_CHECK(result.status().line >= 1);
    const std::string prefix = "row " + std::to_string(result.status().line) + ": ";
    FUZZ_CHECK(result.error().compare(0, prefix.size(), prefix) == 0);
    return 0;
  }
  FUZZ_CHECK(!result->empty());
  FUZZ_CHECK(result->size() <= static_cast<std::size_t>(records::kRunMaxRows));
  std::string written = std::string(records::kRunHeader) + "\n";
  for (std::size_t i = 0; i < result->size(); ++i) {
    if (i > 0) FUZZ_CHECK((*result)[i].tenths >= (*result)[i - 1].tenths);
    const records::RunRow& row = (*result)[i];
    FUZZ_CHECK(row.hundredths >= records::kRunMinHundredths);
    FUZZ_CHECK(row.hundredths <= records::kRunMaxHundredths);
    written += records::RunLine(static_cast<int>(i), row);
  }
  const auto again = records::ParseRun(written);
  FUZZ_CHECK(again.ok());
  FUZZ_CHECK((*again) == *result);
  if (result->size() < records::kRunMaxRows) {
    constexpr std::time_t kToday = 1798174904;  // 2026-12-21 05:01:44 UTC
    CheckContinued(*result, kToday);
    CheckContinued(*result, records::MomentOf(result->back().time) - 3600);
  }
  return 0;
}
