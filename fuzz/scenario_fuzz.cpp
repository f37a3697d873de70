// SPDX-License-Identifier: GPL-2.0-or-later
// The scenario-file reader of the simulated box on arbitrary text: a good file gives points
// whose seconds grow, and interpolating between them stays between their bytes.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "sim/scenario.h"

// A text with problems has only its problem list checked. A text without them has its points
// checked at their own seconds, outside their range and between neighbours.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const sim::ParsedScenario parsed = sim::ParseScenarioFile(text);

  std::size_t line_count = 1;
  for (const char c : text) line_count += c == '\n';
  int previous_problem_line = 0;
  for (const sim::ScenarioProblem& problem : parsed.problems) {
    FUZZ_CHECK(problem.line >= 1 && static_cast<std::size_t>(problem.line) <= line_count);
    // Strict growth from 0 allows at most one problem per line, in file order.
    FUZZ_CHECK(problem.line > previous_problem_line);
    FUZZ_CHECK(!problem.message.empty());
    previous_problem_line = problem.line;
  }
  if (!parsed.problems.empty()) return 0;

  const auto& points = parsed.points;
  FUZZ_CHECK(!points.empty());
  for (std::size_t i = 0; i < points.size(); ++i) {
    FUZZ_CHECK(std::isfinite(points[i].seconds) && points[i].seconds >= 0);
    if (i > 0) FUZZ_CHECK(points[i].seconds > points[i - 1].seconds);
    FUZZ_CHECK(sim::InterpolateScenario(points, points[i].seconds) == points[i].byte);
  }
  FUZZ_CHECK(sim::InterpolateScenario(points, 0) == points.front().byte);
  // Doubling alone would stay at 0 when the last point is at 0 seconds; adding 1 gets past it.
  FUZZ_CHECK(sim::InterpolateScenario(points, points.back().seconds * 2 + 1) == points.back().byte);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const double a = points[i].seconds;
    const double b = points[i + 1].seconds;
    for (const double f : {0.25, 0.5, 0.75}) {
      const double between = a + (b - a) * f;
      const uint8_t byte = sim::InterpolateScenario(points, between);
      // The bytes may fall as well as rise: from 200 to 40 the bounds are still 40 and 200.
      FUZZ_CHECK(byte >= std::min(points[i].byte, points[i + 1].byte));
      FUZZ_CHECK(byte <= std::max(points[i].byte, points[i + 1].byte));
    }
  }
  return 0;
}
