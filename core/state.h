// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The shared state of the program: every variable that the procedures of the measurement
// core, the display and the windows share. One State lives for the whole run; procedures
// receive it by reference, so every test starts from a fresh one.

#include <array>
#include <cstdint>
#include <string>

namespace core {

inline constexpr int kSeriesLast = 10000;  // TempSeries holds indices 0..10000
inline constexpr int kSeriesSize = kSeriesLast + 1;
inline constexpr int kTableSize = 256;
inline constexpr int kRuleSlots = 31;  // slots 0..30; slot 0 is never used
inline constexpr int kRuleMax = 30;

using SensorTable = std::array<int16_t, kTableSize>;

struct State {
  // Arrays. Every element starts at zero or the empty text.
  std::array<float, kSeriesSize> TempSeries{};  // hundredths of a degree, element i = sample i
  SensorTable ActiveTable{};
  SensorTable LiquidTable{};
  SensorTable AirTable{};
  std::array<std::array<int16_t, 4>, kRuleSlots> RuleTable{};  // direction, threshold, time, colour
  std::array<std::string, kRuleSlots> RuleText{};              // Shift-JIS bytes

  // Scale and recording.
  float ScaleMax = 0;
  float ScaleMin = 0;
  float SensorKind = 0;  // -1 = air-temperature sensor, anything else = liquid
  float AutoScale = 0;   // -1 = automatic scale
  float SampleCount = 0;
  float ChartOrigin = 0;
  float ShownMax = 0;
  float ShownMin = 0;
  float ScaleHeight = 0;
  float PixelsPerDegree = 0;
  int16_t LevelY = 0;
  float LevelTemp = 0;
  float PrevPlotX = 0;
  float PrevPlotY = 0;
  float PrevRunX = 0;
  float PrevRunY = 0;

  // The interface box.
  int16_t PortNumber = 0;
  int16_t PortCommand = 0;
  int16_t PortReply = 0;
  int16_t DeviceMissing = 0;
  int16_t ErrorCode = 0;
  int16_t RuleCount = 0;

  // Colours of the gauge.
  int16_t OndokeiBack = 0;
  int16_t OndokeiMemori = 0;
  int16_t OndokeiWaku = 0;
  int16_t OndokeiGlass = 0;
  int16_t OndokeiGlassWaku = 0;
  int16_t OndokeiEki = 0;
  int16_t OndokeiMozi = 0;
  // Colours of the chart.
  int16_t GrphBack = 0;
  int16_t GrphMemori = 0;
  int16_t GrphWaku = 0;
  int16_t GrphLine = 0;
  int16_t GrphTateMozi = 0;
  int16_t GrphYokoMozi = 0;
};

}  // namespace core
