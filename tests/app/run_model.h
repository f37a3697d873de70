// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What a headless run of the whole program should record, worked out independently of the
// program: when the measurement timer ticks, and which byte the simulated box sends then.
//
// The measurement timer counts 28 ticks of the form runtime's 56.4 Hz clock, so tick k of a
// timer started at `start` falls at start + floor(k * 28 * 10^10 / 564) ns (about 496.45 ms
// apart). The simulated box starts with the program at clock 0, so its scenario time is the
// clock's time.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/sensor_tables.h"
#include "core/series.h"
#include "core/state.h"
#include "platform/clock.h"
#include "sim/scenario.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace apptest {

// The tests of the whole program live in this namespace and use these names as their own.
using platform::Nanos;
using support::ProgramRun;
constexpr Nanos kMs = platform::kNanosPerMilli;

// Tick k (k >= 1) of the measurement timer started at `start`.
inline Nanos TickTime(Nanos start, int64_t k) {
  return start + k * 28 * 10'000'000'000LL / 564;
}

// One stretch of measuring: the timer starts at `from_ms`, and every tick up to and
// including `to_ms` records a sample.
struct Span {
  int64_t from_ms;
  int64_t to_ms;
};

// The times of every sample recorded over the spans, oldest first.
inline std::vector<Nanos> SampleTimes(const std::vector<Span>& spans) {
  std::vector<Nanos> times;
  for (const Span& span : spans) {
    for (int64_t k = 1; TickTime(span.from_ms * kMs, k) <= span.to_ms * kMs; ++k) {
      times.push_back(TickTime(span.from_ms * kMs, k));
    }
  }
  return times;
}

// A scenario that holds byte bytes[i] from second i * step_seconds on and switches to the
// next within a millisecond; the last byte holds for ever.
struct Steps {
  double step_seconds = 10;
  std::vector<uint8_t> bytes;
  // How long after a switch a reading may still carry the old byte (a slow box's reading
  // is taken when its answer comes).
  double settle_seconds = 0;

  std::string Text() const {
    std::string text = "# steps\n";
    for (size_t i = 0; i < bytes.size(); ++i) {
      const double from = static_cast<double>(i) * step_seconds;
      text += std::to_string(from) + " " + std::to_string(bytes[i]) + "\n";
      text += std::to_string(from + step_seconds - 0.001) + " " + std::to_string(bytes[i]) + "\n";
    }
    return text;
  }
  // The byte at `t`, or -1 inside a switch, where it is not certain.
  int ByteAt(Nanos t) const {
    const double s = static_cast<double>(t) / 1e9;
    const size_t i = std::min(static_cast<size_t>(std::floor(s / step_seconds)), bytes.size() - 1);
    const double from = static_cast<double>(i) * step_seconds;
    if (i + 1 < bytes.size() && s > from + step_seconds - 0.001) return -1;
    if (i > 0 && s < from + settle_seconds) return -1;
    return bytes[i];
  }
};

// The sensor byte of the built-in air table nearest `degrees`; the caller checks that the
// table gives `degrees` exactly.
inline uint8_t AirByte(int degrees) {
  return sim::ByteForTemperature(core::BuiltInAirTable(), degrees);
}

// A file in a fresh temporary folder; both are removed at the end.
class TempFile {
 public:
  TempFile(const std::string& name, const std::string& content)
      : path_((folder_.path() / name).string()) {
    EXPECT_TRUE(folder_.Write(name, content)) << path_;
  }
  const std::string& Path() const { return path_; }
  std::string SimOption() const { return "--sim=" + path_; }

 private:
  support::TempFolder folder_;
  std::string path_;
};

// A script written by the clock: At(ms, lines) waits until `ms` milliseconds of the
// virtual clock (counted from 0, as the program starts), then runs the lines.
class Script {
 public:
  Script& At(int64_t ms, const std::string& lines) {
    if (ms > now_ms_) text_ += "wait " + std::to_string(ms - now_ms_) + "\n";
    now_ms_ = std::max(now_ms_, ms);
    text_ += lines;
    if (!lines.empty() && lines.back() != '\n') text_ += '\n';
    return *this;
  }
  const std::string& Text() const { return text_; }

 private:
  int64_t now_ms_ = 0;
  std::string text_;
};

// The recorded series of a state, in hundredths of a degree.
inline std::vector<float> Recorded(const core::State& s) {
  const int n = core::RecordedSamples(s);
  return std::vector<float>(s.TempSeries.begin(), s.TempSeries.begin() + n);
}

// The series the air table makes of the bytes the steps send at `times`; an uncertain
// sample (inside a switch) is NaN.
inline std::vector<float> Expected(const Steps& steps, const std::vector<Nanos>& times) {
  std::vector<float> out;
  for (const Nanos t : times) {
    const int b = steps.ByteAt(t);
    out.push_back(
        b < 0 ? NAN : static_cast<float>(core::BuiltInAirTable()[static_cast<size_t>(b)]) * 100.0f);
  }
  return out;
}

// Every sample as expected; a NaN in `expected` (a sample taken inside a switch) is not
// compared, and there may be only a few of them.
inline void ExpectSeries(const std::vector<float>& actual, const std::vector<float>& expected) {
  ASSERT_EQ(actual.size(), expected.size()) << "samples recorded";
  size_t uncertain = 0;
  for (size_t i = 0; i < actual.size(); ++i) {
    if (std::isnan(expected[i])) {
      ++uncertain;
      continue;
    }
    EXPECT_EQ(actual[i], expected[i]) << "sample " << i;
  }
  EXPECT_LE(uncertain * 4, actual.size()) << "too many samples inside a switch";
}

}  // namespace apptest
