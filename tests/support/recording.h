// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Doubles that keep what the program would have shown: the start-up lines of the text
// screen and the messages on standard error.

#include <string>
#include <string_view>
#include <vector>

#include "machine/line_printer.h"
#include "messages/diagnostics.h"

namespace support {

// Keeps every printed line, in order.
class RecordingPrinter : public machine::LinePrinter {
 public:
  void PrintLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// Keeps every message's English line and its teacher's text (empty for a line for the
// logs alone), in order.
class RecordingDiagnostics final : public messages::Diagnostics {
 public:
  void Tell(const messages::MessageKind& kind, std::vector<std::string> values) override {
    lines.push_back(messages::FillIn(kind.english, values));
    shown.push_back(kind.tone == messages::Tone::kLog
                        ? ""
                        : messages::FillIn(kind.japanese, values, messages::Language::kJapanese));
  }
  std::vector<std::string> lines;
  std::vector<std::string> shown;
};

}  // namespace support
