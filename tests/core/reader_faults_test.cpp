// SPDX-License-Identifier: GPL-2.0-or-later
// The start-up readers on damaged data files: huge lines, NUL bytes, an early Ctrl-Z, broken
// Shift-JIS, and files that are there but are not read (a folder, a FIFO, a device, too
// large, not readable, a loop of symbolic links). The files are
// written at test time into a fresh folder and read through ReadSettings and
// ReadSensorFiles, as start-up reads them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/data_files.h"
#include "core/error_trap.h"
#include "core/sensor_tables.h"
#include "core/settings_file.h"
#include "core/state.h"
#include "machine/line_printer.h"
#include "machine/sjis.h"
#include "messages/diagnostics.h"
#include "platform/files.h"
#include "tests/core/heap_peak.h"
#include "tests/support/as_ordinary_user.h"
#include "tests/support/recording.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using core::State;

const std::string kDefaultsLine = machine::Utf8ToSjis("基本数値設定中");
const std::string kReadingLine = machine::Utf8ToSjis("Ondo.txt 読み込み中");
const std::string kDoneLine = machine::Utf8ToSjis("設定終了");
const std::string kReadingLiquid = machine::Utf8ToSjis("液温データを読みこみます。");
const std::string kReadingAir = machine::Utf8ToSjis("気温データを読みこみます。");
const std::string kNotEnough = machine::Utf8ToSjis("データが足りません！");

using support::TempFolder;

// What one reader left: the state, the lines on the text screen, the lines on standard
// error.
struct Settings {
  State state;
  support::RecordingPrinter printer;
  support::RecordingDiagnostics diagnostics;
};
using Tables = Settings;

Settings ReadSettingsFrom(const fs::path& dir) {
  Settings r;
  core::ReadSettings(r.state, r.printer, r.diagnostics, {dir});
  return r;
}

// The sensor tables read from `dir` over the built-in ones, as start-up reads them.
Tables ReadTablesFrom(const fs::path& dir) {
  Tables r;
  core::LoadBuiltInTables(r.state);
  core::ReadSensorFiles(r.state, r.printer, r.diagnostics, {dir});
  return r;
}

// The settings a damaged line could disturb, with their defaults.
struct Outcome {
  float scale_max = 100;
  float scale_min = -10;
  int16_t port = 1;
  int16_t rule_count = 0;
  std::string rule_text{};  // of slot 1
  int16_t error = 0;
};

Outcome OutcomeOf(const State& s) {
  return {s.ScaleMax, s.ScaleMin, s.PortNumber, s.RuleCount, s.RuleText[1], s.ErrorCode};
}

void ExpectOutcome(const State& s, const Outcome& want, const std::string& name) {
  const Outcome got = OutcomeOf(s);
  EXPECT_EQ(got.scale_max, want.scale_max) << name;
  EXPECT_EQ(got.scale_min, want.scale_min) << name;
  EXPECT_EQ(got.port, want.port) << name;
  EXPECT_EQ(got.rule_count, want.rule_count) << name;
  EXPECT_EQ(got.rule_text, want.rule_text) << name;
  EXPECT_EQ(got.error, want.error) << name;
}

// A line of 50 MiB is read whole: only the start of the line counts, and nothing that
// follows on the same line (LFs do not end it in a file with CRs) takes effect. The reading
// holds the file once and no copy of the line; a message text kept costs one more. A file
// of LF line ends, or in UTF-8, is brought into form where it stands, without a copy.
TEST(ReaderFaultsTest, FiftyMegabyteSettingsLine) {
  constexpr std::size_t kSize = std::size_t{50} << 20;
  static_assert(kSize < platform::kMaxFileBytes);
  // `head`, then `unit` as often as it fits, then 'x' up to the size, then `tail`.
  auto filled = [](std::string head, const std::string& unit, const std::string& tail) {
    std::string block;
    while (block.size() < (1 << 16)) block += unit;
    head.reserve(kSize);
    while (head.size() + block.size() + tail.size() <= kSize) head += block;
    while (head.size() + unit.size() + tail.size() <= kSize) head += unit;
    head.append(kSize - head.size() - tail.size(), 'x');
    return head + tail;
  };
  struct Case {
    std::string name;
    std::string content;
    Outcome want;
    std::vector<std::string> thresholds;
  };
  const Case cases[] = {
      {"setting then keys after LFs",
       filled("Max=40 ", "Min=5\nPort=3\nU7\n", "\r\n"),
       Outcome{.scale_max = 40},
       {}},
      {"lines that end in LF alone",
       filled("Max=40\n", "Port=3\n", ""),
       Outcome{.scale_max = 40, .port = 3},
       {}},
      {"UTF-8 comments with LF line ends",
       filled("Port=3\n", "' 温度のメモ\n", "\nMin=5\n"),
       Outcome{.scale_min = 5, .port = 3},
       {}},
      {"UTF-8 full of characters without a Shift-JIS form",
       filled("Port=3\n", "' 😀€\n", ""),
       Outcome{.port = 3},
       {}},
      {"a number of 50 MiB digits saturates", filled("Port=", "9", ""), Outcome{.port = 32767}, {}},
      {"a rule line and its text",
       filled("U12T5C3", "U9\n", "\r\nwarm\r\nMin=20\r\n"),
       Outcome{.scale_max = 100, .scale_min = 20, .rule_count = 1, .rule_text = "warm"},
       {"1200"}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.content.size(), kSize) << c.name;
    TempFolder folder;
    ASSERT_TRUE(folder.Write("ONDO.TXT", c.content)) << c.name;
    const support::HeapPeak heap;
    const Settings r = ReadSettingsFrom(folder.path());
    EXPECT_LT(heap.Rise(), kSize + kSize / 4) << c.name;
    ExpectOutcome(r.state, c.want, c.name);
    std::vector<std::string> lines = {kDefaultsLine, kReadingLine};
    lines.insert(lines.end(), c.thresholds.begin(), c.thresholds.end());
    lines.push_back(kDoneLine);
    EXPECT_EQ(r.printer.lines, lines) << c.name;
    EXPECT_EQ(r.state.OndokeiBack, 6) << c.name;
    EXPECT_EQ(r.state.SensorKind, -1) << c.name;
  }

  // A message text of 50 MiB is kept byte for byte.
  TempFolder folder;
  const std::string text = filled("", "\x82\xa0\n", "");
  ASSERT_TRUE(folder.Write("ONDO.TXT", "D3\r\n" + text + "\r\nPort=2\r\n"));
  const support::HeapPeak heap;
  const Settings r = ReadSettingsFrom(folder.path());
  EXPECT_LT(heap.Rise(), 2 * kSize + kSize / 4);
  EXPECT_EQ(r.state.RuleCount, 1);
  EXPECT_TRUE(r.state.RuleText[1] == text);
  EXPECT_EQ(r.state.PortNumber, 2);
}

TEST(ReaderFaultsTest, SettingsWithNulCtrlZAndBrokenShiftJis) {
  struct Case {
    std::string name;
    std::string content;
    Outcome want;
  };
  const Case cases[] = {
      {"NUL inside a key and a value",
       "Ma\0x=4\0\0000\r\nPo\0rt=3\r\n"s,
       {.scale_max = 40, .port = 3}},
      {"NUL inside a message",
       "U5\r\nwa\0rm\r\nPort=2\r\n"s,
       {.port = 2, .rule_count = 1, .rule_text = "warm"}},
      {"nothing but NULs", "\0\0\0\r\n\0"s, {}},
      {"Ctrl-Z between lines", "Max=40\r\n\x1aMin=5\r\nPort=3\r\n"s, {.scale_max = 40}},
      {"Ctrl-Z inside a value",
       "Port=3\x1a"
       "4\r\nMax=40\r\n"s,
       {.port = 3}},
      {"Ctrl-Z before a message",
       "U5\r\n\x1awarm\r\n"s,
       {.rule_count = 1, .error = platform::kInputPastEnd}},
      {"lead byte alone at a line end", "Max=4\x82\r\nPort=3\r\n"s, {.scale_max = 4, .port = 3}},
      {"lead byte followed by CR in a message",
       "U5\r\n\x82\rPort=3\r\n"s,
       {.port = 3, .rule_count = 1, .rule_text = "\x82"}},
      {"lead byte followed by CR LF",
       "D5\r\nab\x9f\r\nMin=0\r\n"s,
       {.scale_min = 0, .rule_count = 1, .rule_text = "ab\x9f"}},
      {"lead byte as the last byte of the file",
       "T1\r\nwarm\xe0"s,
       {.rule_count = 1, .rule_text = "warm\xe0"}},
      {"lead byte takes the next letter as its trail", "\x82max=40\r\nPort=4\r\n"s, {.port = 4}},
      {"invalid lead byte 0xFF", "\xffPort=2\r\nPort=3\r\n"s, {.port = 3}},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    ASSERT_TRUE(folder.Write("ONDO.TXT", c.content)) << c.name;
    const Settings r = ReadSettingsFrom(folder.path());
    ExpectOutcome(r.state, c.want, c.name);
    EXPECT_EQ(r.printer.lines.front(), kDefaultsLine) << c.name;
    EXPECT_EQ(r.printer.lines.back(), kDoneLine) << c.name;
  }
}

TEST(ReaderFaultsTest, SensorTablesWithNulCtrlZAndBrokenShiftJis) {
  struct Case {
    std::string name;
    std::string content;
    std::vector<int16_t> first;  // elements 0.. that the file sets
  };
  const Case cases[] = {
      {"NUL in the title and the fields", "t\0\r\n1,\0,2\0,\0003\r\n"s, {1, 0, 2, 0}},
      {"Ctrl-Z ends the values",
       "t\r\n1,2,\x1a"
       "3,4\r\n"s,
       {1, 2}},
      {"Ctrl-Z inside the title line", "t\x1a\r\n1,2\r\n"s, {}},
      {"lead byte alone at the end of the title", "t\x82\r\n7,8\r\n"s, {7, 8}},
      {"lead byte followed by CR in a field", "t\r\n5\x82\r6\r\n"s, {5, 6}},
      {"lead byte before a comma", "t\r\n\x82,9\r\n"s, {0, 9}},
  };
  const core::SensorTable& built_in = core::BuiltInLiquidTable();
  for (const Case& c : cases) {
    TempFolder folder;
    ASSERT_TRUE(folder.Write("EKION.CSV", c.content)) << c.name;
    Tables tables = ReadTablesFrom(folder.path());
    State& state = tables.state;
    auto& printer = tables.printer;
    core::SensorTable want = built_in;
    std::copy(c.first.begin(), c.first.end(), want.begin());
    EXPECT_EQ(state.LiquidTable, want) << c.name;
    EXPECT_EQ(state.AirTable, core::BuiltInAirTable()) << c.name;
    EXPECT_EQ(printer.lines, (std::vector<std::string>{kReadingLiquid, kNotEnough})) << c.name;
  }

  // NUL bytes after each of 256 values leave nothing short.
  std::string full = "title\r\n";
  for (int i = 0; i < core::kTableSize; ++i) full += std::to_string(i - 100) + "\0,"s;
  TempFolder folder;
  ASSERT_TRUE(folder.Write("KION.CSV", full));
  Tables tables = ReadTablesFrom(folder.path());
  State& state = tables.state;
  auto& printer = tables.printer;
  EXPECT_EQ(printer.lines, std::vector<std::string>{kReadingAir});
  EXPECT_EQ(state.AirTable[0], -100);
  EXPECT_EQ(state.AirTable[255], 155);
  EXPECT_EQ(state.ErrorCode, 0);
}

// A folder where a data file should be is passed over like a missing file, with the
// error of a file that cannot be read.
TEST(ReaderFaultsTest, FolderInPlaceOfADataFile) {
  TempFolder folder;
  const fs::path& dir = folder.path();
  ASSERT_TRUE(fs::create_directory(dir / "ONDO.TXT"));
  ASSERT_TRUE(fs::create_directory(dir / "ekion.csv"));
  const Settings settings = ReadSettingsFrom(dir);
  ExpectOutcome(settings.state, {.error = platform::kPathAccessError}, "ONDO.TXT");
  EXPECT_EQ(settings.printer.lines, (std::vector<std::string>{kDefaultsLine, kDoneLine}));

  Tables tables = ReadTablesFrom(dir);
  State& state = tables.state;
  auto& printer = tables.printer;
  EXPECT_EQ(state.LiquidTable, core::BuiltInLiquidTable());
  EXPECT_TRUE(printer.lines.empty());
  EXPECT_EQ(state.ErrorCode, platform::kFileNotFound);  // KION.CSV, the second, is missing

  ASSERT_TRUE(fs::create_directory(dir / "KION.CSV"));
  core::ReadSensorFiles(state, printer, tables.diagnostics, {dir});
  EXPECT_EQ(state.AirTable, core::BuiltInAirTable());
  EXPECT_TRUE(printer.lines.empty());
  EXPECT_EQ(state.ErrorCode, platform::kPathAccessError);
}

// A configuration folder that may not be read is said once, as the folder, whatever files
// it may hold; the files of the other folders are read as usual.
TEST(ReaderFaultsTest, AFolderThatMayNotBeReadIsSaidOnce) {
  TempFolder base;
  const fs::path shut = base.path() / "shut";
  const fs::path open = base.path() / "open";
  ASSERT_TRUE(fs::create_directory(shut) && fs::create_directory(open));
  ASSERT_TRUE(base.Write("open/ONDO.TXT", "Port=3\r\n"));
  ASSERT_TRUE(base.Write("shut/KION.CSV", "t\r\n1,2\r\n"));
  ASSERT_EQ(::chmod(base.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(shut.c_str(), 0), 0);
  bool skipped = false;
  const std::vector<std::string> lines = support::AsOrdinaryUser(
      [&] {
        support::RecordingDiagnostics diagnostics;
        const core::DataFolders folders = core::ReadableFolders({shut, open}, diagnostics);
        State state;
        support::RecordingPrinter printer;
        core::ReadSettings(state, printer, diagnostics, folders);
        core::LoadBuiltInTables(state);
        core::ReadSensorFiles(state, printer, diagnostics, folders);
        std::vector<std::string> said = diagnostics.lines;
        said.push_back("port " + std::to_string(state.PortNumber));
        return said;
      },
      skipped);
  if (skipped) GTEST_SKIP() << "root could not become an ordinary user";
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{
          shut.string() + ": the folder cannot be read (Permission denied), its files are not used",
          "settings from " + (open / "ONDO.TXT").string(), "port 3"}));
}

TEST(ReaderFaultsTest, UnreadableDataFiles) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  TempFolder folder;
  const fs::path& dir = folder.path();
  ASSERT_TRUE(folder.Write("ONDO.TXT", "Port=3\r\n"));
  ASSERT_TRUE(folder.Write("KION.CSV", "t\r\n1,2\r\n"));
  ASSERT_EQ(::chmod((dir / "ONDO.TXT").c_str(), 0), 0);
  ASSERT_EQ(::chmod((dir / "KION.CSV").c_str(), 0), 0);

  const Settings settings = ReadSettingsFrom(dir);
  ExpectOutcome(settings.state, {.error = platform::kPathAccessError}, "ONDO.TXT");
  EXPECT_EQ(settings.printer.lines, (std::vector<std::string>{kDefaultsLine, kDoneLine}));

  Tables tables = ReadTablesFrom(dir);
  State& state = tables.state;
  auto& printer = tables.printer;
  EXPECT_EQ(state.AirTable, core::BuiltInAirTable());
  EXPECT_TRUE(printer.lines.empty());
  EXPECT_EQ(state.ErrorCode, platform::kPathAccessError);
}

}  // namespace

namespace {

// What reading the three data files from a folder showed, on the screen and on standard
// error.
struct AllFiles {
  Settings settings;
  State tables;
  support::RecordingPrinter table_printer;
  support::RecordingDiagnostics table_diagnostics;
};

std::unique_ptr<AllFiles> ReadAllFiles(const fs::path& dir) {
  auto r = std::make_unique<AllFiles>();
  r->settings = ReadSettingsFrom(dir);
  core::LoadBuiltInTables(r->tables);
  core::ReadSensorFiles(r->tables, r->table_printer, r->table_diagnostics, {dir});
  return r;
}

// Opens and closes the write end of every FIFO in `files`, which ends any read or open that
// waits on one.
void ReleaseFifos(const std::vector<fs::path>& files) {
  for (const fs::path& file : files) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace

// A data file that is there but is not read (a folder, a FIFO, a device, too large, not
// readable, a loop of symbolic links) is named on standard error as it is spelt on disk,
// with the reason and what the program does instead; the screen and the settings are those
// of a missing file. Nothing waits on a FIFO or a device: the reads have a deadline.
TEST(ReaderFaultsTest, FilesThatAreThereButNotReadAreNamed) {
  struct Case {
    std::string name;
    std::function<bool(const fs::path&)> make;  // makes the file; false when it cannot
    std::string reason;
    bool needs_non_root = false;
  };
  const auto write = [](const fs::path& file) {
    return static_cast<bool>(std::ofstream(file, std::ios::binary) << "Port=3\r\n");
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& f) { return fs::create_directory(f); }, "not a regular file"},
      {"a FIFO", [](const fs::path& f) { return ::mkfifo(f.c_str(), 0600) == 0; },
       "not a regular file"},
      {"a device", [](const fs::path& f) { return ::symlink("/dev/zero", f.c_str()) == 0; },
       "not a regular file"},
      {"larger than the limit",
       [](const fs::path& f) {  // sparse: no disk space taken
         const int fd = ::open(f.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
         const bool sized =
             fd >= 0 && ::ftruncate(fd, static_cast<off_t>(platform::kMaxFileBytes) + 1) == 0;
         return fd >= 0 && ::close(fd) == 0 && sized;
       },
       "larger than 64 MiB"},
      {"not readable", [&](const fs::path& f) { return write(f) && ::chmod(f.c_str(), 0) == 0; },
       "cannot be read (Permission denied)", true},
      {"a loop of symbolic links",
       [](const fs::path& f) { return ::symlink(f.filename().c_str(), f.c_str()) == 0; },
       "too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_non_root && ::geteuid() == 0) continue;  // root reads it all the same
    TempFolder folder;
    // Spelt as found on disk, whatever the case.
    const std::vector<fs::path> files = {folder.path() / "ONDO.TXT", folder.path() / "Ekion.csv",
                                         folder.path() / "kion.csv"};
    for (const fs::path& file : files) ASSERT_TRUE(c.make(file)) << file;

    auto reading = std::async(std::launch::async, ReadAllFiles, folder.path());
    if (reading.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "start-up waits on the files";
      while (reading.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        ReleaseFifos(files);
      }
    }
    const std::unique_ptr<AllFiles> r = reading.get();

    EXPECT_EQ(
        r->settings.diagnostics.lines,
        std::vector<std::string>{files[0].string() + ": " + c.reason + ", using the defaults"});
    EXPECT_EQ(r->settings.printer.lines, (std::vector<std::string>{kDefaultsLine, kDoneLine}));
    ExpectOutcome(r->settings.state, {.error = platform::kPathAccessError}, c.name);
    EXPECT_EQ(r->settings.state.OndokeiBack, 6);

    EXPECT_EQ(r->table_diagnostics.lines,
              (std::vector<std::string>{
                  files[1].string() + ": " + c.reason + ", using the built-in table",
                  files[2].string() + ": " + c.reason + ", using the built-in table"}));
    EXPECT_TRUE(r->table_printer.lines.empty());
    EXPECT_EQ(r->tables.LiquidTable, core::BuiltInLiquidTable());
    EXPECT_EQ(r->tables.AirTable, core::BuiltInAirTable());
    EXPECT_EQ(r->tables.ErrorCode, platform::kPathAccessError);
  }
}
