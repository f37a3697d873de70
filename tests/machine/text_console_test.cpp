// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/text_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using machine::TextConsole;

// Very many lines: the record keeps the most recent ones in order and counts the others;
// the screen shows the last rows as it always does.
TEST(TextConsoleTest, HistoryKeepsTheMostRecentLinesAndCountsTheRest) {
  TextConsole console;
  constexpr size_t kPrinted = TextConsole::kKeptLines + 523;
  for (size_t i = 0; i < kPrinted; ++i) {
    console.PrintLine("line " + std::to_string(i));
    if (i + 1 == TextConsole::kKeptLines) {
      EXPECT_EQ(console.History().size(), TextConsole::kKeptLines);
      EXPECT_EQ(console.DroppedLines(), 0u) << "nothing is dropped up to the bound";
    }
  }
  ASSERT_EQ(console.History().size(), TextConsole::kKeptLines);
  EXPECT_EQ(console.DroppedLines(), 523u);
  for (size_t k = 0; k < TextConsole::kKeptLines; ++k) {
    ASSERT_EQ(console.History()[k], "line " + std::to_string(523 + k)) << k;
  }

  std::vector<std::string> rows;
  for (size_t i = kPrinted - machine::kTextRows; i < kPrinted; ++i) {
    rows.push_back("line " + std::to_string(i));
  }
  EXPECT_EQ(console.Rows(), rows);

  console.Clear();
  EXPECT_TRUE(console.Rows().empty());
  EXPECT_EQ(console.History().size(), TextConsole::kKeptLines) << "the record stays";
  EXPECT_EQ(console.DroppedLines(), 523u);
}

}  // namespace
