// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Printing a line on the text screen, outside any form: the start-up progress lines.

#include <string_view>

namespace machine {

class LinePrinter {
 public:
  virtual ~LinePrinter() = default;
  // `line` is Shift-JIS bytes, without a line end.
  virtual void PrintLine(std::string_view line) = 0;
};

}  // namespace machine
