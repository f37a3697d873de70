#include "core/startup.h"

#include <string>
#include <string_view>

#include "core/sensor_tables.h"
#include "core/settings_file.h"

namespace core {

namespace {

// "ぴるんが接続されていません!" in Shift-JIS, with an ASCII exclamation mark.
constexpr std::string_view kNotConnected =
    "\x82\xd2\x82\xe9\x82\xf1\x82\xaa\x90\xda\x91\xb1\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc"
    "\x82\xb9\x82\xf1!";

}  // namespace

void StartUp(State& state, StartUpHost& host) {
  // 1. The arrays, every element zero or empty.
  state.TempSeries.fill(0);
  state.ActiveTable.fill(0);
  state.LiquidTable.fill(0);
  state.AirTable.fill(0);
  for (auto& fields : state.RuleTable) fields.fill(0);
  for (std::string& text : state.RuleText) text.clear();

  // 2 to 4. Tables, settings, then the tables' files.
  LoadBuiltInTables(state);
  const DataFolders folders = host.DataDirectories();
  ReadSettings(state, host.Printer(), host.Diagnostics(), folders);
  ReadSensorFiles(state, host.Printer(), host.Diagnostics(), folders);

  // 5. The progress lines disappear with the cleared planes.
  host.SelectGraphicsScreen();

  // 6 to 8.
  SelectSensorTable(state);
  host.ConnectBox(state);
  if (state.DeviceMissing != 0) host.Printer().PrintLine(kNotConnected);

  // 9, 10.
  host.ShowMainWindow();
  host.RunEventLoop();
}

}  // namespace core
