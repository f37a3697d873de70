// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sensor_tables.h"
#include "machine/sjis.h"
#include "messages/diagnostics.h"
#include "tests/support/recording.h"

namespace {

// Runs core::StartUp against a recording host and checks the order of its visible steps and the
// tables it leaves behind. Each test builds a state and a host around it, calls StartUp once, then
// compares the host's log and snapshots with the final state.
const std::filesystem::path kData = ONDOKEI_TEST_DATA;

// Logs every call and every printed line in one sequence, and what the state held when the
// screen was selected and when the box was connected.
class RecordingHost : public core::StartUpHost, public machine::LinePrinter {
 public:
  // Holds the state by reference, so it must outlive the host and be the same object that is
  // passed to StartUp; otherwise the screen snapshot would read another state.
  RecordingHost(core::State& state, std::filesystem::path dir, int16_t device_missing)
      : state_(state), dir_(std::move(dir)), device_missing_(device_missing) {}

  machine::LinePrinter& Printer() override { return *this; }
  messages::Diagnostics& Diagnostics() override { return diagnostics; }
  // Converts Shift-JIS to UTF-8 so that the log can be compared with the literals in the tests.
  void PrintLine(std::string_view line) override {
    log.push_back("print " + machine::SjisToUtf8(line));
  }
  core::DataFolders DataDirectories() override { return {dir_}; }
  void SelectGraphicsScreen() override {
    log.push_back("screen");
    active_at_screen = state_.ActiveTable;
  }
  void ConnectBox(core::State& state) override {
    log.push_back("connect COM" + std::to_string(state.PortNumber));
    active_at_connect = state.ActiveTable;
    // Stands in for the result of the connection: -1 leads to the "not connected" line, 0 to none.
    state.DeviceMissing = device_missing_;
  }
  void ShowMainWindow() override { log.push_back("show"); }
  void RunEventLoop() override { log.push_back("loop"); }

  std::vector<std::string> log;
  support::RecordingDiagnostics diagnostics;
  core::SensorTable active_at_screen{};
  core::SensorTable active_at_connect{};

 private:
  core::State& state_;
  std::filesystem::path dir_;
  int16_t device_missing_;
};

TEST(StartUpTest, NoFilesAndNoBox) {
  core::State state;
  state.TempSeries[core::kSeriesLast] = 5;  // leftovers that the fresh arrays replace
  state.ActiveTable.fill(9);
  state.RuleTable[30] = {1, 2, 3, 4};
  state.RuleText[30] = "x";
  RecordingHost host(state, kData / "no_such_folder", -1);
  core::StartUp(state, host);

  EXPECT_EQ(host.log, (std::vector<std::string>{"print 基本数値設定中", "print 設定終了", "screen",
                                                "connect COM1", "print ぴるんが接続されていません!",
                                                "show", "loop"}));
  // The table held nines before the run, so zeros here show it was reset before the screen came
  // up. The snapshot itself also starts at zero, so the "screen" log entry is what proves the
  // callback ran.
  EXPECT_EQ(host.active_at_screen, core::SensorTable{});  // selected after the screen
  EXPECT_EQ(host.active_at_connect, core::BuiltInAirTable());
  EXPECT_EQ(state.ActiveTable, core::BuiltInAirTable());
  EXPECT_EQ(state.LiquidTable, core::BuiltInLiquidTable());
  EXPECT_EQ(state.SensorKind, -1);
  EXPECT_EQ(state.TempSeries[core::kSeriesLast], 0);
  EXPECT_EQ(state.RuleTable[30], (std::array<int16_t, 4>{}));
  EXPECT_EQ(state.RuleText[30], "");
}

TEST(StartUpTest, LiquidSensorFromTheFilesAndTheBoxFound) {
  core::State state;
  RecordingHost host(state, kData / "startup_liquid", 0);
  core::StartUp(state, host);

  // COM3, against COM1 in the run without files, shows that the port number follows the folder's
  // data.
  EXPECT_EQ(host.log,
            (std::vector<std::string>{"print 基本数値設定中", "print Ondo.txt 読み込み中",
                                      "print 設定終了", "print 液温データを読みこみます。",
                                      "screen", "connect COM3", "show", "loop"}));
  // Integer division pairs the entries: 6 and 7 both hold 3.
  for (int i = 0; i < core::kTableSize; ++i) ASSERT_EQ(state.LiquidTable[i], i / 2) << i;
  EXPECT_EQ(host.active_at_connect, state.LiquidTable);
  EXPECT_EQ(state.ActiveTable, state.LiquidTable);
  EXPECT_EQ(state.AirTable, core::BuiltInAirTable());
}

}  // namespace
