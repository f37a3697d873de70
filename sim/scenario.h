// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the simulated box's sensor reports: a scenario is a function of the time in seconds
// since the box started. Built-in scenarios are temperature curves, turned into sensor bytes
// through the built-in air-temperature table; a scenario file gives the bytes directly.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/state.h"
#include "platform/status.h"

namespace sim {

// The sensor byte at a time in seconds (>= 0).
using Scenario = std::function<uint8_t(double seconds)>;

// Temperature curves of the built-in scenarios, degrees Celsius at `seconds`.
double RoomTemperature(double seconds);     // a still classroom around 21 C
double HeatingTemperature(double seconds);  // 200 ml of water on a 300 W heater, from 20 C
double CoolingTemperature(double seconds);  // hot water at 80 C cooling in a 21 C room
double IceTemperature(double seconds);      // ice water: 0 C while melting, then warming

// The byte whose table value lies nearest `temperature`; of equally near bytes, the lowest.
uint8_t ByteForTemperature(const core::SensorTable& table, double temperature);

// The names of the built-in scenarios: room, heating, cooling, ice.
const std::vector<std::string>& BuiltInScenarioNames();

// One line of a scenario file: from `seconds` on, the byte moves linearly towards the next
// point's byte.
struct ScenarioPoint {
  double seconds = 0;
  uint8_t byte = 0;
};

struct ScenarioProblem {
  int line = 0;  // 1-based
  std::string message;
};

struct ParsedScenario {
  std::vector<ScenarioPoint> points;
  std::vector<ScenarioProblem> problems;  // empty when the file is good
};

// Reads the text of a scenario file: one "seconds byte" pair a line, separated by blanks or
// tabs, seconds a non-negative decimal number that grows from line to line, the byte a whole
// number 0..255. "#" starts a comment; empty lines are skipped. Every other line is a
// problem, reported with its line number. Pure; any input is safe.
ParsedScenario ParseScenarioFile(std::string_view text);

// The byte of the points at `seconds`: before the first point its byte, after the last the
// last byte, between two points interpolated linearly and rounded to the nearest byte.
// `points` must not be empty.
uint8_t InterpolateScenario(const std::vector<ScenarioPoint>& points, double seconds);

// A built-in scenario by name, or else the scenario file at `name_or_path`. A file with
// problems is refused, its error naming the lines.
platform::Result<Scenario> LoadScenario(std::string_view name_or_path);

}  // namespace sim
