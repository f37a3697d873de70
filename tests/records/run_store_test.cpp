// SPDX-License-Identifier: GPL-2.0-or-later
// The files of kept runs: the line format, the reader's refusals, and the store that
// appends and flushes each sample, names the files, and goes on through failures.

#include "records/run_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/support/recording.h"
#include "tests/support/temp_folder.h"
#include "tests/support/time_zone.h"

namespace records {
namespace {

namespace fs = std::filesystem;
constexpr platform::Nanos kMs = platform::kNanosPerMilli;

// A local time, as the program's clock would give it.
std::time_t Local(int year, int month, int day, int hour, int minute, int second) {
  return support::LocalMoment(year, month, day, hour, minute, second);
}

std::vector<std::string> CsvFiles(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

using support::TempFolder;

TEST(RunStoreTest, DefaultFolderFollowsTheDesktopsRule) {
  EXPECT_EQ(DefaultRunsFolder("/data", "/home/t"), fs::path("/data/ondokei/runs"));
  EXPECT_EQ(DefaultRunsFolder(nullptr, "/home/t"), fs::path("/home/t/.local/share/ondokei/runs"));
  // A relative XDG_DATA_HOME is to be ignored.
  EXPECT_EQ(DefaultRunsFolder("data", "/home/t"), fs::path("/home/t/.local/share/ondokei/runs"));
  EXPECT_EQ(DefaultRunsFolder("", "/home/t"), fs::path("/home/t/.local/share/ondokei/runs"));
  EXPECT_FALSE(DefaultRunsFolder(nullptr, nullptr).has_value());
  EXPECT_FALSE(DefaultRunsFolder(nullptr, "").has_value());
}

// Every sample is in the file when Record returns; a reset starts the next file; a taken
// name gets the next number and the file that has it stays as it was.
TEST(RunStoreTest, EachSampleIsInTheFileAtOnce) {
  TempFolder temp;
  const fs::path folder = temp.path() / "new" / "runs";  // made when needed
  fs::create_directories(folder);
  std::ofstream(folder / "20261220-091502.csv") << "someone else's\n";
  support::RecordingDiagnostics said;
  RunStore store(folder, said);
  const std::time_t t0 = Local(2026, 12, 20, 9, 15, 2);
  const platform::Nanos start = 7000 * kMs;  // the clock's time at the first sample
  std::string expected = std::string(kRunHeader) + "\n";
  const struct {
    platform::Nanos at;
    int32_t hundredths;
  } samples[] = {{0, 2100}, {496 * kMs, 2150}, {993 * kMs, 2200}, {4049 * kMs, -300}};
  for (size_t i = 0; i < std::size(samples); ++i) {
    const platform::Nanos at = start + samples[i].at;
    store.Record(static_cast<int>(i), at, t0 + samples[i].at / (1000 * kMs), samples[i].hundredths);
    ASSERT_EQ(store.File(), folder / "20261220-091502-2.csv");
    const char* seconds[] = {"0.0", "0.5", "1.0", "4.0"};
    const char* celsius[] = {"21.00", "21.50", "22.00", "-3.00"};
    const char* times[] = {"09:15:02", "09:15:02", "09:15:02", "09:15:06"};
    expected +=
        std::to_string(i) + ",2026-12-20T" + times[i] + "," + seconds[i] + "," + celsius[i] + "\n";
    EXPECT_EQ(support::ReadFile(store.File()), expected) << "after sample " << i;
  }
  EXPECT_EQ(support::ReadFile(folder / "20261220-091502.csv"), "someone else's\n");
  EXPECT_EQ(store.Error(), "");

  store.EndRun();
  EXPECT_EQ(store.File(), fs::path());
  store.Record(0, 99000 * kMs, t0 + 60, 1900);
  EXPECT_EQ(store.File(), folder / "20261220-091602.csv");
  EXPECT_EQ(support::ReadFile(store.File()),
            std::string(kRunHeader) + "\n0,2026-12-20T09:16:02,0.0,19.00\n");
  EXPECT_EQ(CsvFiles(folder),
            (std::vector<std::string>{"20261220-091502-2.csv", "20261220-091502.csv",
                                      "20261220-091602.csv"}));
  EXPECT_EQ(said.lines.size(), 2u);  // where each run went, nothing more
}

// A loaded run goes on in a new file that begins with its rows; the first new sample's
// seconds go on by the local time that passed since the last loaded row.
TEST(RunStoreTest, LoadedRunGoesOnInANewFile) {
  TempFolder temp;
  support::RecordingDiagnostics said;
  RunStore store(temp.path(), said);
  const std::time_t t0 = Local(2026, 12, 20, 9, 15, 2);
  const std::vector<RunRow> loaded = {{LocalTimeOf(t0), 0, 2100}, {LocalTimeOf(t0 + 1), 5, 2200}};
  store.Record(0, 0, t0, 1);  // a run of its own, ended by the load
  store.ContinueRun(loaded);
  EXPECT_EQ(store.File(), fs::path());
  store.Record(2, 5000 * kMs, t0 + 601, 2300);
  store.Record(3, 5500 * kMs, t0 + 601, 2400);
  EXPECT_EQ(store.File(), temp.path() / "20261220-091502-2.csv");
  EXPECT_EQ(support::ReadFile(store.File()),
            std::string(kRunHeader) +
                "\n0,2026-12-20T09:15:02,0.0,21.00\n1,2026-12-20T09:15:03,0.5,22.00\n"
                "2,2026-12-20T09:25:03,600.5,23.00\n3,2026-12-20T09:25:03,601.0,24.00\n");
  EXPECT_EQ(support::ReadFile(temp.path() / "20261220-091502.csv"),
            std::string(kRunHeader) + "\n0,2026-12-20T09:15:02,0.0,0.01\n");
}

// A run opened again after the program was started anew goes on in its own file, appended,
// where that file holds the run as the store writes it; any other file is left as it is and
// the run goes on in a new one, as a loaded run does.
TEST(RunStoreTest, ARunOpenedAgainGoesOnInItsOwnFileWhereItCan) {
  const std::time_t t0 = Local(2026, 12, 20, 9, 15, 2);
  const std::vector<RunRow> rows = {{LocalTimeOf(t0), 0, 2100}, {LocalTimeOf(t0 + 1), 5, 2200}};
  const std::string written =
      std::string(kRunHeader) +
      "\n0,2026-12-20T09:15:02,0.0,21.00\n1,2026-12-20T09:15:03,0.5,22.00\n";
  struct Case {
    const char* what;
    std::string text;     // the file's text as found
    bool in_runs_folder;  // the file is in the store's folder, not another
    bool same_file;
  };
  const Case cases[] = {
      {"as written", written, true, true},
      {"in another folder", written, false, false},
      {"saved by a spreadsheet (CR LF)",
       std::string(kRunHeader) +
           "\r\n0,2026-12-20T09:15:02,0.0,21.00\r\n1,2026-12-20T09:15:03,0.5,22.00\r\n",
       true, false},
      {"with a row more than was read", written + "2,2026-12-20T09:15:03,1.0,22.50\n", true, false},
      {"cut short", written.substr(0, written.size() - 3), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    TempFolder elsewhere;
    const fs::path file =
        (c.in_runs_folder ? temp.path() : elsewhere.path()) / "20261220-091502.csv";
    std::ofstream(file, std::ios::binary) << c.text;
    support::RecordingDiagnostics said;
    RunStore store(temp.path(), said);
    EXPECT_EQ(store.ContinueInFile(rows, file), c.same_file);
    EXPECT_EQ(store.UnsavedSamples(), 0);
    store.Record(2, 0, t0 + 61, 2300);
    store.Record(3, 500 * kMs, t0 + 61, 2400);
    ASSERT_EQ(store.Error(), "");
    const std::string went_on =
        written + "2,2026-12-20T09:16:03,60.5,23.00\n" + "3,2026-12-20T09:16:03,61.0,24.00\n";
    if (c.same_file) {
      EXPECT_EQ(store.File(), file);
      EXPECT_EQ(CsvFiles(temp.path()), std::vector<std::string>{"20261220-091502.csv"});
    } else {
      EXPECT_NE(store.File(), file);
      EXPECT_EQ(support::ReadFile(file), c.text);  // left as it was
    }
    EXPECT_EQ(support::ReadFile(store.File()), went_on);
  }
}

// The file of a loaded run that goes on reads back with the loaded rows as they were: a run
// from 1980 goes on today with seconds of ten digits, a time that does not exist in New York
// (02:30 of its spring-forward day, written in Tokyo) stays as written.
TEST(RunStoreTest, AContinuedRunReadsBackAsLoaded) {
  support::TimeZone new_york("America/New_York");
  TempFolder temp;
  support::RecordingDiagnostics said;
  RunStore store(temp.path(), said);
  const std::vector<RunRow> loaded = {{{1980, 1, 1, 9, 0, 0}, 0, 2100},
                                      {{2026, 3, 8, 2, 30, 0}, 5, 2200}};
  store.ContinueRun(loaded);
  const std::time_t today = Local(2026, 12, 21, 5, 1, 44);
  store.Record(2, 0, today, 2300);
  store.Record(3, 500 * kMs, today, 2400);
  ASSERT_EQ(store.Error(), "");
  const std::string text = support::ReadFile(store.File());
  EXPECT_NE(text.find("\n1,2026-03-08T02:30:00,0.5,22.00\n"), std::string::npos) << text;
  const auto parsed = ParseRun(text);
  ASSERT_TRUE(parsed.ok()) << parsed.error() << "\n" << text;
  ASSERT_EQ(parsed->size(), 4u);
  EXPECT_EQ(std::vector<RunRow>(parsed->begin(), parsed->begin() + 2), loaded);
  const int64_t passed = today - MomentOf(loaded[1].time);
  EXPECT_EQ((*parsed)[2].tenths, 5 + 10 * passed);
  EXPECT_EQ((*parsed)[3].tenths, 10 + 10 * passed);
  EXPECT_EQ((*parsed)[3].time, (LocalTime{2026, 12, 21, 5, 1, 44}));

  // Seconds that would go beyond what a run holds stay at the last tenth.
  const RunRow far{{1900, 1, 1, 0, 0, 0}, kRunMaxTenths - 20, 0};
  EXPECT_EQ(TenthsAfter(far, today), kRunMaxTenths);
  EXPECT_EQ(TenthsAfter(far, MomentOf(far.time) + 1), kRunMaxTenths - 10);
}

// A clock outside the years a run's file holds (set back before 1900, or past 9999) gives
// its rows the nearest time the file holds, so the file still opens; the seconds go on.
TEST(RunStoreTest, AClockOutsideTheFilesYearsStillWritesAFileThatOpens) {
  TempFolder temp;
  support::RecordingDiagnostics said;
  const RunRow first{{1900, 1, 1, 0, 0, 0}, 0, 2100};
  const struct {
    std::time_t now;
    LocalTime written;
  } cases[] = {
      {MomentOf(first.time) - 3600, {1900, 1, 1, 0, 0, 0}},
      {Local(10000, 1, 1, 0, 0, 0), {9999, 12, 31, 23, 59, 59}},
  };
  for (const auto& c : cases) {
    RunStore store(temp.path(), said);
    store.ContinueRun({first});
    store.Record(1, 0, c.now, 2200);
    store.Record(2, 500 * kMs, c.now, 2300);
    ASSERT_EQ(store.Error(), "");
    const std::string text = support::ReadFile(store.File());
    const auto parsed = ParseRun(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error() << "\n" << text;
    ASSERT_EQ(parsed->size(), 3u);
    EXPECT_EQ((*parsed)[2].time, c.written) << text;
    EXPECT_EQ((*parsed)[2].tenths, (*parsed)[1].tenths + 5);
  }
}

// A folder that cannot be made is said once however many samples come. It is made only at
// the first sample: later it is looked for at each sample, never made (with its parents, an
// unplugged stick's empty mount point would take the run), and once it is there again the
// whole run is saved in it, and that is said.
TEST(RunStoreTest, FailuresAreSaidOnceAndTheFolderIsMadeOnlyAtTheFirstSample) {
  TempFolder temp;
  const fs::path stick = temp.path() / "stick";
  std::ofstream(stick) << "a file where the folder should be\n";
  const fs::path folder = stick / "runs";
  support::RecordingDiagnostics said;
  RunStore store(folder, said);
  const std::time_t t0 = Local(2026, 12, 20, 9, 15, 2);
  std::string whole = std::string(kRunHeader) + "\n";
  int index = 0;
  auto record = [&] {
    store.Record(index, index * 500 * kMs, t0, 2100 + index);
    whole += std::to_string(index) + ",2026-12-20T09:15:02," + std::to_string(index / 2) +
             (index % 2 ? ".5" : ".0") + ",21.0" + std::to_string(index) + "\n";
    ++index;
  };
  for (int i = 0; i < 3; ++i) record();
  EXPECT_NE(store.Error().find(folder.string()), std::string::npos) << store.Error();
  ASSERT_EQ(said.lines.size(), 1u);
  EXPECT_NE(said.lines[0].find("cannot save the run in " + folder.string()), std::string::npos)
      << said.lines[0];

  fs::remove(stick);
  record();
  record();
  EXPECT_FALSE(fs::exists(stick));
  EXPECT_NE(store.Error().find("No such file"), std::string::npos) << store.Error();
  ASSERT_EQ(said.lines.size(), 2u);  // the new reason, once

  fs::create_directories(folder);
  record();
  EXPECT_EQ(store.Error(), "");
  ASSERT_EQ(said.lines.size(), 3u);
  EXPECT_EQ(said.lines[2],
            "the run is saved again, in " + (folder / "20261220-091502.csv").string());
  EXPECT_EQ(support::ReadFile(store.File()), whole);

  // The stick is pulled out, and put back.
  fs::remove_all(stick);
  record();
  record();
  EXPECT_NE(store.Error().find("cannot save the run in " + folder.string()), std::string::npos)
      << store.Error();
  EXPECT_FALSE(fs::exists(stick));
  fs::create_directories(folder);
  record();
  EXPECT_EQ(store.Error(), "");
  EXPECT_EQ(store.File(), folder / "20261220-091502.csv");
  EXPECT_EQ(support::ReadFile(store.File()), whole);
  EXPECT_EQ(said.lines.size(), 5u);
  record();
  EXPECT_EQ(support::ReadFile(store.File()), whole);
}

// A file changed behind the store's back is left as the change left it, and the whole run
// goes on in a new file; no file gets zero bytes.
TEST(RunStoreTest, AFileChangedBehindItsBackIsLeftAlone) {
  const std::string first = "sample,time,seconds,celsius\n0,2026-12-20T09:15:02,0.0,21.00\n";
  const struct {
    const char* change;
    std::function<void(const fs::path&)> make;
    std::string left;  // what the change leaves at the file's path; empty: nothing
  } cases[] = {
      {"written over in place, shorter",
       [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "edited\n"; }, "edited\n"},
      {"cut short", [](const fs::path& f) { fs::resize_file(f, 10); }, first.substr(0, 10)},
      {"written over in place, the same length",
       [&first](const fs::path& f) {
         std::fstream edit(f, std::ios::in | std::ios::out | std::ios::binary);
         edit.seekp(static_cast<std::streamoff>(first.size() - 4));
         edit << '9';
       },
       first.substr(0, first.size() - 4) + "9" + first.substr(first.size() - 3) +
           "1,2026-12-20T09:15:02,0.5,22.00\n"},
      {"replaced by an editor's save",
       [&first](const fs::path& f) {
         std::ofstream(f.string() + ".tmp") << first << "1,x\n";
         fs::rename(f.string() + ".tmp", f);
       },
       first + "1,x\n"},
      {"removed", [](const fs::path& f) { fs::remove(f); }, ""},
  };
  const std::time_t t0 = Local(2026, 12, 20, 9, 15, 2);
  for (const auto& c : cases) {
    TempFolder temp;
    support::RecordingDiagnostics said;
    RunStore store(temp.path(), said);
    store.Record(0, 0, t0, 2100);
    store.Record(1, 500 * kMs, t0, 2200);
    const fs::path file = store.File();
    c.make(file);
    store.Record(2, 1000 * kMs, t0 + 1, 2300);
    store.Record(3, 1500 * kMs, t0 + 1, 2400);
    EXPECT_EQ(store.Error(), "") << c.change;
    if (c.left.empty()) {
      EXPECT_EQ(store.File(), file) << c.change;  // the name is free again
    } else {
      EXPECT_EQ(support::ReadFile(file), c.left) << c.change;
      EXPECT_EQ(store.File(), temp.path() / "20261220-091502-2.csv") << c.change;
    }
    EXPECT_EQ(support::ReadFile(store.File()),
              first +
                  "1,2026-12-20T09:15:02,0.5,22.00\n2,2026-12-20T09:15:03,1.0,23.00\n"
                  "3,2026-12-20T09:15:03,1.5,24.00\n")
        << c.change;
    for (const std::string& name : CsvFiles(temp.path())) {
      EXPECT_EQ(support::ReadFile(temp.path() / name).find('\0'), std::string::npos)
          << c.change << ": " << name;
    }
    ASSERT_EQ(said.lines.size(), 2u) << c.change;
    EXPECT_EQ(said.lines[1], "the run's file " + file.string() +
                                 " was changed by another program; it is left as it is, and the "
                                 "whole run goes on in " +
                                 store.File().string())
        << c.change;
  }
}

// Writes that fail (here: a limit on the file size, as a full disk would) leave no part of a
// line behind; they are said once, and a run that never got a line leaves no empty file.
TEST(RunStoreTest, FailedWritesLeaveNoPartOfALine) {
  TempFolder temp;
  support::RecordingDiagnostics said;
  const std::time_t t0 = Local(2026, 12, 20, 9, 15, 2);
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  auto limit = [&](rlim_t bytes) {
    rlimit l = old_limit;
    l.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &l), 0);
  };
  {
    RunStore store(temp.path() / "a", said);
    limit(10);  // less than the header
    store.Record(0, 0, t0, 2100);
    store.Record(1, 500 * kMs, t0, 2100);
    EXPECT_NE(store.Error().find("File too large"), std::string::npos) << store.Error();
    EXPECT_EQ(support::ReadFile(store.File()).size(), 0u);  // the part of the header is cut
    store.EndRun();
    EXPECT_EQ(CsvFiles(temp.path() / "a"), std::vector<std::string>{});
  }
  {
    RunStore store(temp.path() / "b", said);
    limit(28 + 32 + 10);  // the header, one line and a part of the next
    store.Record(0, 0, t0, 2100);
    store.Record(1, 500 * kMs, t0, 2200);
    EXPECT_NE(store.Error(), "");
    limit(old_limit.rlim_cur);
    store.Record(2, 1000 * kMs, t0 + 1, 2300);
    EXPECT_EQ(store.Error(), "");
    EXPECT_EQ(support::ReadFile(store.File()), std::string(kRunHeader) +
                                                   "\n0,2026-12-20T09:15:02,0.0,21.00\n"
                                                   "1,2026-12-20T09:15:02,0.5,22.00\n"
                                                   "2,2026-12-20T09:15:03,1.0,23.00\n");
  }
  limit(old_limit.rlim_cur);
  std::signal(SIGXFSZ, old_handler);
  size_t failures = 0;
  for (const std::string& line : said.lines)
    failures += line.find("File too large") != std::string::npos;
  EXPECT_EQ(failures, 2u);  // once for each store, not once a sample
}

// A change of the file's mode alone moves its change time, not what it holds: the run goes on
// in it.
TEST(RunStoreTest, AFileWhoseModeAloneChangedStaysTheRunsFile) {
  TempFolder temp;
  support::RecordingDiagnostics said;
  RunStore store(temp.path(), said);
  const std::time_t t0 = Local(2026, 12, 20, 9, 15, 2);
  store.Record(0, 0, t0, 2100);
  const fs::path file = store.File();
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  store.Record(1, 500 * kMs, t0, 2200);
  EXPECT_EQ(store.File(), file);
  EXPECT_EQ(support::ReadFile(file), std::string(kRunHeader) +
                                         "\n0,2026-12-20T09:15:02,0.0,21.00\n"
                                         "1,2026-12-20T09:15:02,0.5,22.00\n");
  EXPECT_EQ(said.lines.size(), 1u);  // where the run is saved, and nothing else
}

// A write that stops part way (a limit on the file size, as a full disk) leaves the file
// ending in a whole row at once, before any later try, and so at the end of the run: the
// file opens as the samples saved.
TEST(RunStoreTest, APartOfARowIsCutAtOnce) {
  const std::time_t t0 = Local(2026, 12, 20, 9, 15, 2);
  const std::string whole = std::string(kRunHeader) + "\n0,2026-12-20T09:15:02,0.0,21.00\n";
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  for (const size_t part : {size_t{1}, size_t{13}, size_t{31}}) {
    SCOPED_TRACE(part);
    TempFolder temp;
    support::RecordingDiagnostics said;
    fs::path file;
    {
      RunStore store(temp.path(), said);
      store.Record(0, 0, t0, 2100);
      file = store.File();
      rlimit l = old_limit;
      l.rlim_cur = whole.size() + part;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &l), 0);
      store.Record(1, 500 * kMs, t0, 2200);
      EXPECT_NE(store.Error(), "");
      EXPECT_EQ(support::ReadFile(file), whole);
      store.Record(2, 1000 * kMs, t0 + 1, 2300);
      EXPECT_EQ(support::ReadFile(file), whole);
      store.EndRun();
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
    }
    const auto read = ReadRun(support::ReadFile(file));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->rows.size(), 1u);
    EXPECT_EQ(read->torn_row, 0);
  }
  std::signal(SIGXFSZ, old_handler);
}

// The same on a disk that is really full: a small tmpfs (where this may mount one).
TEST(RunStoreTest, AFullDiskLeavesARunThatOpens) {
  TempFolder temp;
  const fs::path disk = temp.path() / "disk";
  fs::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  }
  support::RecordingDiagnostics said;
  const std::time_t t0 = Local(2026, 12, 20, 9, 15, 2);
  fs::path file;
  size_t saved = 0;
  {
    RunStore store(disk / "runs", said);
    int index = 0;
    for (; index < kRunMaxRows && store.Error().empty(); ++index) {
      store.Record(index, index * 500 * kMs, t0 + index / 2, 2100 + index % 7);
    }
    EXPECT_NE(store.Error().find("No space left on device"), std::string::npos) << store.Error();
    file = store.File();
    const std::string held = support::ReadFile(file);
    EXPECT_TRUE(held.ends_with("\n"));
    saved = static_cast<size_t>(index - 1);
    for (int i = 0; i < 5; ++i, ++index) {
      store.Record(index, index * 500 * kMs, t0 + index / 2, 2100);
    }
    EXPECT_EQ(support::ReadFile(file), held);
  }  // the program ends
  const auto read = ReadRun(support::ReadFile(file));
  EXPECT_TRUE(read.ok()) << read.error();
  if (read.ok()) {
    EXPECT_EQ(read->rows.size(), saved);
    EXPECT_EQ(read->torn_row, 0);
  }
  EXPECT_EQ(::umount(disk.c_str()), 0) << std::strerror(errno);
}

// The runs folder swapped for a symbolic link to another folder while a run's file is open:
// the file that never got a line is removed from the folder that was opened, never the
// same-named file of the other folder, and nothing is written there.
TEST(RunStoreTest, AFolderSwappedForALinkTouchesNothingElsewhere) {
  TempFolder temp;
  const fs::path folder = temp.path() / "runs";
  const fs::path other = temp.path() / "other";
  fs::create_directories(other);
  const std::string name = "20261220-091502.csv";
  std::ofstream(other / name) << "someone else's\n";
  support::RecordingDiagnostics said;
  RunStore store(folder, said);
  const std::time_t t0 = Local(2026, 12, 20, 9, 15, 2);
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  small.rlim_cur = 10;  // less than a line: the file gets none
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  store.Record(0, 0, t0, 2100);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_EQ(store.File(), folder / name);
  EXPECT_NE(store.Error(), "");

  fs::rename(folder, temp.path() / "runs.old");
  fs::create_directory_symlink(other, folder);
  store.EndRun();
  store.Record(0, 1000 * kMs, t0 + 1, 2300);
  EXPECT_EQ(CsvFiles(other), std::vector<std::string>{name});
  EXPECT_EQ(support::ReadFile(other / name), "someone else's\n");
  EXPECT_EQ(CsvFiles(temp.path() / "runs.old"), std::vector<std::string>{});
  // Told as what it is, not as "Not a directory".
  EXPECT_NE(
      store.Error().find("cannot save the run in " + folder.string() + ": it is a symbolic link"),
      std::string::npos)
      << store.Error();
}

TEST(RunStoreTest, WithoutAFolderNothingIsWritten) {
  support::RecordingDiagnostics said;
  RunStore store({}, said);
  EXPECT_FALSE(store.Keeping());
  store.Record(0, 0, Local(2026, 12, 20, 9, 15, 2), 2100);
  EXPECT_EQ(store.File(), fs::path());
  EXPECT_EQ(store.Error(), "");
  EXPECT_TRUE(said.lines.empty());
}

}  // namespace
}  // namespace records
