#pragma once
// Printing a line on the text screen, outside any form: the start-up progress lines.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class LinePrinter {
 public:
  virtual ~LinePrinter() = default;
  // `line` is Shift-JIS bytes, without a line end.
  virtual void PrintLine(std::string_view line) = 0;
};

// Keeps every printed line, in order; used by tests and by the headless state dump.
class RecordingPrinter : public LinePrinter {
 public:
  void PrintLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

}  // namespace platform
