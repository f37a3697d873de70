// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/startup.h"

#include <string>

#include "core/core_texts.h"
#include "core/sensor_tables.h"
#include "core/settings_file.h"

namespace core {

namespace {

// Every element of the shared arrays zero or empty.
void ClearSharedArrays(State& state) {
  state.TempSeries.fill(0);
  state.ActiveTable.fill(0);
  state.LiquidTable.fill(0);
  state.AirTable.fill(0);
  for (auto& fields : state.RuleTable) fields.fill(0);
  for (std::string& text : state.RuleText) text.clear();
}

// The built-in tables, the settings of ONDO.TXT, then EKION.CSV and KION.CSV over the
// built-in tables, each printing its progress lines.
void ReadDataFiles(State& state, StartUpHost& host) {
  LoadBuiltInTables(state);
  const DataFolders folders = ReadableFolders(host.DataDirectories(), host.Diagnostics());
  ReadSettings(state, host.Printer(), host.Diagnostics(), folders);
  ReadSensorFiles(state, host.Printer(), host.Diagnostics(), folders);
}

// The sensor kind's table into ActiveTable, then the box; a box that is not there is said
// on the text screen.
void ConnectToBox(State& state, StartUpHost& host) {
  SelectSensorTable(state);
  host.ConnectBox(state);
  if (state.DeviceMissing != 0) host.Printer().PrintLine(Texts().not_connected);
}

}  // namespace

void StartUp(State& state, StartUpHost& host) {
  ClearSharedArrays(state);
  ReadDataFiles(state, host);
  // The screen is selected only after the files: the progress lines disappear with the
  // cleared planes, and the sensor table is chosen on the new screen.
  host.SelectGraphicsScreen();
  ConnectToBox(state, host);
  host.ShowMainWindow();
  host.RunEventLoop();
}

}  // namespace core
