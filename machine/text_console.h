// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The lines printed on the text screen outside any form, as a DOS console shows them:
// each line starts on the row below the last, a line wider than the screen goes on in the
// next row (cut at a whole Shift-JIS character), and printing past the last row scrolls
// everything up by one. Forms are drawn over these rows.
//
// Clear() empties the screen (the screen clear of start-up); a record of the lines printed
// since the start (History) is kept for the state dump: the most recent kKeptLines of them,
// with a count of the older ones, so that a settings file of millions of rules cannot fill
// the memory.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "machine/line_printer.h"
#include "machine/text_plane.h"

namespace machine {

class TextConsole : public LinePrinter {
 public:
  static constexpr uint8_t kForeground = 15;
  // How many of the most recent printed lines History keeps.
  static constexpr std::size_t kKeptLines = 1000;

  void PrintLine(std::string_view line) override;
  void Clear();

  // The rows now on the screen, top first (at most kTextRows), Shift-JIS.
  const std::vector<std::string>& Rows() const { return rows_; }
  // The most recent lines printed since the start (at most kKeptLines), oldest first, as
  // printed.
  const std::deque<std::string>& History() const { return history_; }
  // How many lines were printed before those of History.
  uint64_t DroppedLines() const { return dropped_lines_; }
  // Bumped by every change of the rows.
  uint64_t Generation() const { return generation_; }

  // Draws the rows into `plane` in kForeground on a transparent background.
  void Draw(TextPlane& plane) const;

 private:
  std::vector<std::string> rows_;
  std::deque<std::string> history_;
  uint64_t dropped_lines_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace machine
