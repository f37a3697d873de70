// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/rules.h"

#include <algorithm>

#include "core/series.h"

namespace core {

int64_t RuleInterval(int16_t seconds) {
  const int32_t ms = static_cast<int32_t>(seconds) * 1000;
  return std::max<int32_t>(ms, 0);
}

void CheckRules(const State& state, MessagePanel& panel) {
  const int count = RecordedSamples(state);
  if (count < 2) return;
  const float previous = state.TempSeries[count - 2];
  const float current = state.TempSeries[count - 1];
  // The count is held to 0..kRuleMax, so a wrong one cannot lead the loop past the last slot; slot
  // 0 is not used.
  const int rules = std::clamp<int>(state.RuleCount, 0, kRuleMax);
  for (int i = 1; i <= rules; ++i) {
    const auto& rule = state.RuleTable[i];
    const float threshold = rule[1];
    const bool rising = rule[0] == -1;
    // The old sample must lie strictly beyond the threshold, while the new one may equal it. With
    // a rising threshold of 50, 49 to 50 fires and 50 to 51 does not repeat it.
    const bool fires = rising ? (previous < threshold && threshold <= current)
                              : (previous > threshold && threshold >= current);
    if (fires) panel.ShowMessage(state.RuleText[i], rule[3], RuleInterval(rule[2]));
  }
}

}  // namespace core
