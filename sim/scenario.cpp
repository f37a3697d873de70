// SPDX-License-Identifier: GPL-2.0-or-later
#include "sim/scenario.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>

#include "core/sensor_tables.h"
#include "machine/blanks.h"
#include "platform/decimal.h"

namespace sim {
namespace {

// Builds the function that tells the simulated box which byte to report at a given moment.
// LoadScenario picks either a temperature curve, whose value is matched to the nearest byte of a
// table, or a file, which is parsed into points and interpolated between them. The curves and the
// interpolation keep no state, so a scenario may be asked for times in any order. Parsing notes
// one problem for each bad line and goes on, so LoadScenario can refuse a file with the whole
// list.
constexpr double kTwoPi = 2 * std::numbers::pi;

// Water on the heater: 200 g at 4.186 J/(g K) heated with 300 W, losing 1.5 W per degree
// above the 20 C room. Near the boil the heat goes into steam, so the curve bends over into
// a plateau just under 100 C.
constexpr double kHeatCapacity = 200 * 4.186;  // J/K
constexpr double kHeaterPower = 300;           // W
constexpr double kHeatLoss = 1.5;              // W/K
constexpr double kHeatingStart = 20;
constexpr double kBoilBend = 95;       // the curve starts to bend here ...
constexpr double kBoilPlateau = 99.5;  // ... towards this

// Hot water cooling by Newton's law; ice water melting, then warming the same way.
constexpr double kRoom = 21;
constexpr double kCoolingStart = 80;
constexpr double kCoolingTimeConstant = 1500;  // s
constexpr double kIceMelting = 480;            // s at 0 C
constexpr double kIceTimeConstant = 1200;      // s

using machine::IsBlank;
using machine::Trim;

// The fields are views into `s`, whose text must outlive them. Trailing blanks add no empty field.
std::vector<std::string_view> Fields(std::string_view s) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    const size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > start) fields.push_back(s.substr(start, i - start));
  }
  return fields;
}

// Only plain decimal numbers.
bool IsDecimal(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
  });
}

}  // namespace

// Two waves, one an hour long and one of seven minutes, keep the result between 20.15 and 21.85.
double RoomTemperature(double seconds) {
  return kRoom + 0.6 * std::sin(kTwoPi * seconds / 3600) +
         0.25 * std::sin(kTwoPi * seconds / 420 + 1);
}

// `unbounded` is the heat balance without boiling: it rises towards 20 + 300 / 1.5 = 220 with a
// time constant of 837.2 / 1.5, about 558 s, and passes 95 after about 262 s. From there the bend
// takes over: an unbounded 99.5 becomes 99.5 - 4.5 / e, about 97.8.
double HeatingTemperature(double seconds) {
  const double t = std::max(seconds, 0.0);
  const double unbounded =
      kHeatingStart + kHeaterPower / kHeatLoss * (1 - std::exp(-t * kHeatLoss / kHeatCapacity));
  if (unbounded <= kBoilBend) return unbounded;
  // Meets the straight curve at kBoilBend with the same slope and never reaches the plateau.
  const double room = kBoilPlateau - kBoilBend;
  return kBoilPlateau - room * std::exp(-(unbounded - kBoilBend) / room);
}

double CoolingTemperature(double seconds) {
  return kRoom + (kCoolingStart - kRoom) * std::exp(-std::max(seconds, 0.0) / kCoolingTimeConstant);
}

// Warming is timed from the end of melting, so nothing jumps at 480 s; 1680 s gives 21 * (1 - 1 /
// e), about 13.3.
double IceTemperature(double seconds) {
  if (seconds <= kIceMelting) return 0;
  return kRoom * (1 - std::exp(-(seconds - kIceMelting) / kIceTimeConstant));
}

uint8_t ByteForTemperature(const core::SensorTable& table, double temperature) {
  int best = 0;
  double best_distance = std::fabs(table[0] - temperature);
  for (int b = 1; b < core::kTableSize; ++b) {
    const double distance = std::fabs(table[static_cast<size_t>(b)] - temperature);
    // Strictly nearer, or a later byte would win a tie: with 20 at byte 7 and 22 at byte 8, 21
    // gives 7.
    if (distance < best_distance) best = b, best_distance = distance;
  }
  return static_cast<uint8_t>(best);
}

const std::vector<std::string>& BuiltInScenarioNames() {
  static const std::vector<std::string> kNames = {"room", "heating", "cooling", "ice"};
  return kNames;
}

ParsedScenario ParseScenarioFile(std::string_view text) {
  ParsedScenario parsed;
  int line_number = 0;
  while (!text.empty() || line_number == 0) {
    ++line_number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;

    auto problem = [&](std::string message) {
      parsed.problems.push_back({line_number, std::move(message)});
    };
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.size() != 2) {
      problem("expected \"seconds byte\"");
      continue;
    }
    double seconds = 0;
    const auto [s_end, s_ec] =
        platform::ReadDecimal(fields[0].data(), fields[0].data() + fields[0].size(), seconds);
    // IsDecimal turns away words such as "inf"; the end check refuses a field that was read only
    // in part.
    if (!IsDecimal(fields[0]) || s_ec != std::errc() ||
        s_end != fields[0].data() + fields[0].size() || !std::isfinite(seconds) || seconds < 0) {
      problem("seconds must be a number of 0 or more");
      continue;
    }
    int byte = -1;
    const auto [b_end, b_ec] =
        std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), byte);
    // "12.5" is read as 12 and refused because the reading stopped at the dot; "256" and "-1" are
    // read whole and fail the range.
    if (b_ec != std::errc() || b_end != fields[1].data() + fields[1].size() || byte < 0 ||
        byte > 255) {
      problem("the byte must be a whole number from 0 to 255");
      continue;
    }
    // Compared with the last accepted point: after 0 and 5, both 3 and 4 are refused.
    // InterpolateScenario searches by this order and divides by the gap between two points, which
    // must not be 0.
    if (!parsed.points.empty() && seconds <= parsed.points.back().seconds) {
      problem("seconds must grow from line to line");
      continue;
    }
    parsed.points.push_back({seconds, static_cast<uint8_t>(byte)});
  }
  // Without this a file of comments alone would pass as good with no points, and
  // InterpolateScenario would call front() on an empty vector.
  if (parsed.points.empty() && parsed.problems.empty()) {
    parsed.problems.push_back({line_number, "no \"seconds byte\" line"});
  }
  return parsed;
}

uint8_t InterpolateScenario(const std::vector<ScenarioPoint>& points, double seconds) {
  // The first point strictly later than `seconds`, so a time equal to a point's gives that point's
  // own byte.
  const auto after =
      std::upper_bound(points.begin(), points.end(), seconds,
                       [](double s, const ScenarioPoint& p) { return s < p.seconds; });
  if (after == points.begin()) return points.front().byte;
  if (after == points.end()) return points.back().byte;
  const ScenarioPoint& a = *std::prev(after);
  const ScenarioPoint& b = *after;
  const double f = (seconds - a.seconds) / (b.seconds - a.seconds);
  // Between (0, 10) and (10, 20), 2.5 s gives f = 0.25 and 12.5, which the default rounding mode
  // takes to the even 12.
  const double value = std::nearbyint(a.byte + f * (b.byte - a.byte));
  return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
}

platform::Result<Scenario> LoadScenario(std::string_view name_or_path) {
  const core::SensorTable& air = core::BuiltInAirTable();
  // The scenario outlives this call, so it copies the function pointer; the table is held by
  // reference and must live as long as the scenario.
  auto curve = [&air](double (*temperature)(double)) -> Scenario {
    return [&air, temperature](double s) { return ByteForTemperature(air, temperature(s)); };
  };
  if (name_or_path == "room") return curve(RoomTemperature);
  if (name_or_path == "heating") return curve(HeatingTemperature);
  if (name_or_path == "cooling") return curve(CoolingTemperature);
  if (name_or_path == "ice") return curve(IceTemperature);

  // Built-in names win over files: a file called room has to be given as ./room.
  const std::string path(name_or_path);
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  if (file) content << file.rdbuf();
  // An empty file sets the failure flag of `content`, not of `file`, so it passes here and the
  // parser reports it.
  if (!file || file.bad()) {
    return platform::Status::Failure("cannot read the scenario file " + path +
                                     " (built-in scenarios: room, heating, cooling, ice)");
  }
  ParsedScenario parsed = ParseScenarioFile(content.str());
  if (!parsed.problems.empty()) {
    std::string error;
    for (const ScenarioProblem& p : parsed.problems) {
      if (!error.empty()) error += '\n';
      error += path + ":" + std::to_string(p.line) + ": " + p.message;
    }
    return platform::Status::Failure(std::move(error));
  }
  return Scenario(
      [points = std::move(parsed.points)](double s) { return InterpolateScenario(points, s); });
}

}  // namespace sim
