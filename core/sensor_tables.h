// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sensor conversion tables: one table of 256 whole degrees per sensor kind, indexed by
// the byte that the interface box reports. Both are built in and may be replaced at
// start-up from EKION.CSV (liquid) and KION.CSV (air); ActiveTable holds a copy of the
// table of the sensor kind in use, and every reading is converted through it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/data_files.h"
#include "core/state.h"
#include "machine/line_printer.h"
#include "messages/diagnostics.h"

namespace core {

// The built-in tables. Both never fall from byte to byte, from -40 at byte 0 to 120 at 255.
const SensorTable& BuiltInLiquidTable();
const SensorTable& BuiltInAirTable();

// LiquidTable and then AirTable receive their built-in values.
void LoadBuiltInTables(State& state);

// Copies AirTable into ActiveTable when SensorKind is -1, LiquidTable otherwise.
void SelectSensorTable(State& state);

// Degrees Celsius of the sensor byte `sensor_byte` through ActiveTable.
inline int16_t ConvertReading(const State& state, uint8_t sensor_byte) {
  return state.ActiveTable[sensor_byte];
}

// Reads the content of a sensor-table file into `table`: line 1 is skipped, then up to 256
// values go to elements 0, 1, 2 ... A value that cannot be read (the content has ended, or
// it lies outside -32768..32767) stores nothing, so its element keeps its value. Returns
// the error number of the last value that could not be read (62 past the end, 6 out of
// range), or 0 when all 256 were read. The format is described in sensor_tables.cpp.
int16_t ReadTableValues(std::string_view content, SensorTable& table);

// What a teacher should hear of a table file that was not read as its writer plainly
// meant: values that are not plain numbers (empty, "nan", "1e309", "0x10", "12abc"), each
// read as the format says, and how many values the file had when it had fewer than 256.
struct TableReport {
  int odd_values = 0;
  std::size_t first_odd_line = 0;  // from 1, the title being line 1
  std::string first_odd_field;     // as written
  int16_t first_odd_read = 0;      // what it was read as
  int values_read = 0;             // of the 256, those that the content held
};
int16_t ReadTableValues(std::string_view content, SensorTable& table, TableReport& report);

// Overrides LiquidTable from EKION.CSV, then AirTable from KION.CSV, each looked up on its
// own in `folders` whatever the case of its name and adapted as AdaptDataText says, as far
// as each file goes. A missing file is passed over silently; for a file that exists a
// reading line is printed, and a shortage line after it when any value could not be read,
// and where it was read from is said on `diagnostics`. A file that exists but is not read
// is named on `diagnostics`. Leaves ErrorCode at the outcome of the second file.
void ReadSensorFiles(State& state, machine::LinePrinter& printer,
                     messages::Diagnostics& diagnostics, const DataFolders& folders);

}  // namespace core
