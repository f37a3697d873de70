// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/text_console.h"

#include "machine/sjis.h"

namespace machine {

void TextConsole::PrintLine(std::string_view line) {
  if (history_.size() == kKeptLines) {
    history_.pop_front();
    ++dropped_lines_;
  }
  history_.emplace_back(line);
  // An empty line still takes a row; a long one takes as many as it needs.
  do {
    const size_t n = FitCells(line, kTextCols);
    rows_.emplace_back(line.substr(0, n));
    line.remove_prefix(n);
  } while (!line.empty());
  if (rows_.size() > static_cast<size_t>(kTextRows)) {
    rows_.erase(rows_.begin(), rows_.end() - kTextRows);
  }
  ++generation_;
}

void TextConsole::Clear() {
  if (rows_.empty()) return;
  rows_.clear();
  ++generation_;
}

void TextConsole::Draw(TextPlane& plane) const {
  for (size_t row = 0; row < rows_.size(); ++row) {
    plane.Put(0, static_cast<int>(row), rows_[row], kForeground, kTransparent);
  }
}

}  // namespace machine
