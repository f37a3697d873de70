// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Threshold messages: after each recorded sample, the two newest samples are compared with
// every rule read from the settings file; a rule whose threshold is crossed in its
// direction shows its message in the main window.

#include <cstdint>
#include <string>

#include "core/state.h"

namespace core {

// What a firing rule does to the main window: hide the explanation button, show the
// message box with the rule's text on the rule's background colour, and (re)arm the timer
// that ends the display. An interval of 0 leaves the timer not running.
class MessagePanel {
 public:
  virtual ~MessagePanel() = default;
  virtual void ShowMessage(const std::string& text_sjis, int back_colour, int64_t interval_ms) = 0;
};

// Compares TempSeries(SampleCount - 2) and TempSeries(SampleCount - 1) with the rules of
// slots 1..RuleCount, in slot order; every rule that fires calls the panel, so the
// highest-numbered firing rule is what stays shown. Does nothing with fewer than two
// samples or no rules.
void CheckRules(const State& state, MessagePanel& panel);

// The display time of a rule as a timer interval: seconds times 1000, computed in 32 bits.
// A negative time counts as 0 (no automatic end), as a timer cannot run backwards.
int64_t RuleInterval(int16_t seconds);

}  // namespace core
