// SPDX-License-Identifier: GPL-2.0-or-later
// The whole program on the real clock, recording onto a disk whose every fifth sync takes
// two seconds (strace delays the sync's return): no sample is lost to a slow disk, every
// one is in the run's file at the end, and the teacher is told once that the disk is slow.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "records/run_file.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The exit status of `command` run by the shell: 127 when it could not be found.
int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SlowDiskTest, EverySampleIsKeptWhileEveryFifthSyncTakesTwoSeconds) {
  support::TempFolder temp;
  const fs::path& folder = temp.path();
  ASSERT_FALSE(folder.empty());
  const std::string in = "cd '" + folder.string() + "' && ";
  // strace comes with the test packages; where it runs but may not trace (ptrace refused,
  // as in some containers), there is nothing to show.
  const int probe = Shell(in + "strace -qq -o probe.txt true 2>probe-errors.txt");
  ASSERT_NE(probe, 127) << "strace is missing: scripts/setup test installs it";
  if (probe != 0) {
    GTEST_SKIP() << "strace cannot trace here (ptrace refused): "
                 << support::ReadFile(folder / "probe-errors.txt");
  }

  constexpr int kSamples = 40;  // 20 s at one sample every half second
  std::ofstream(folder / "script.txt", std::ios::binary)
      << "wait 400\nclick Pirun.Start\nuntil SampleCount >= " << kSamples
      << " within 120000\nclick Pirun.Start\nstate end.json\n";
  const int exit_code =
      Shell(in + "env -u XDG_CONFIG_HOME HOME='" + (folder / "home").string() +
            // A sanitized build's leak check cannot run under a tracer; the other tests have it.
            "' ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace --seccomp-bpf "
            "-f -qq -o "
            "syncs.txt -e trace=fdatasync"
            " -e inject=fdatasync:delay_exit=2000000:when=5+5 '" ONDOKEI_BINARY_DIR
            "/app/ondokei' --headless --real-clock --sim --save-dir=runs --script script.txt"
            " >out.txt 2>err.txt");
  const std::string messages = support::ReadFile(folder / "err.txt");
  ASSERT_EQ(exit_code, 0) << messages;

  // The disk was slow indeed: syncs were held up, more than one.
  const std::string syncs = support::ReadFile(folder / "syncs.txt");
  EXPECT_GE(Count(syncs, "(DELAYED)"), 2u) << syncs;

  const auto end = nlohmann::json::parse(support::ReadFile(folder / "end.json"), nullptr, false);
  ASSERT_TRUE(end.is_object() && end.contains("SampleCount"));
  const int sample_count = end["SampleCount"].get<int>();
  EXPECT_GE(sample_count, kSamples);

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder / "runs")) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  const platform::Result<records::RunRead> read = records::ReadRun(support::ReadFile(files[0]));
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->torn_row, 0);
  const std::vector<records::RunRow>& rows = read->rows;
  EXPECT_EQ(static_cast<int>(rows.size()), sample_count);
  // One sample every half second, none of them late.
  for (size_t i = 1; i < rows.size(); ++i) {
    const int64_t step = rows[i].tenths - rows[i - 1].tenths;
    EXPECT_TRUE(step >= 4 && step <= 6) << "row " << i << " came " << step << " tenths after";
  }

  EXPECT_EQ(Count(messages, "is slow: a sync took over a second"), 1u) << messages;
  EXPECT_EQ(Count(messages, "cannot save the run"), 0u) << messages;
}

}  // namespace
