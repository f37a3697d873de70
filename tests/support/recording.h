#pragma once
// Doubles that keep what the program would have shown: the start-up lines of the text
// screen and the messages on standard error.

#include <string>
#include <string_view>
#include <vector>

#include "machine/line_printer.h"
#include "platform/diagnostics.h"

namespace support {

// Keeps every printed line, in order.
class RecordingPrinter : public machine::LinePrinter {
 public:
  void PrintLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// Keeps every line, in order.
class RecordingDiagnostics final : public platform::Diagnostics {
 public:
  void Say(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

}  // namespace support
