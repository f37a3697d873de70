// SPDX-License-Identifier: GPL-2.0-or-later
// What forms, controls and printed lines put into the text plane.

#include <gtest/gtest.h>

#include <string>

#include "forms/form_draw.h"
#include "harness.h"

namespace forms_test {
namespace {

using forms::ControlKind;

// Puts controls on a form, or lines on the console, has the runtime redraw, and reads the text
// plane back cell by cell for characters and colours. The form's frame starts at column 3, row 2,
// so the first cell inside is (4, 3), and the tests count positions from there as the controls do.
// After a property, the focus or the console changes, the runtime has to redraw before the cells
// are read again. The last test needs no plane and asks a console for its rows directly.
struct DrawHarness : Harness {
  DrawHarness()
      : form(runtime->AddForm({.name = "F",
                               .caption = "Cap",
                               .top = 2,
                               .left = 3,
                               .height = 8,
                               .width = 16,
                               .back_color = 7})) {}
  // Control cell (col, row), counted from the first cell inside the frame.
  const machine::TextCell& Cell(int col, int row) const { return text.At(4 + col, 3 + row); }
  // Takes the row before the column, the other way round from Cell.
  std::string Inside(int row, int col, int n) const { return Row(3 + row, 4 + col, n); }
  void Draw() {
    // No event loop runs in these tests, so the redraw is asked for by hand.
    form.Show();
    runtime->Redraw();
  }
  forms::Form& form;
};

TEST(DrawTest, PositionsCountFromInsideTheFrameAndLaterControlsCover) {
  DrawHarness h;
  h.form.Add({.name = "A",
              .kind = ControlKind::kLabel,
              .top = 0,
              .left = 0,
              .width = 6,
              .back_color = 14,
              .caption = "aaaaaa"});
  h.form.Add({.name = "B",
              .kind = ControlKind::kLabel,
              .top = 0,
              .left = 3,
              .width = 2,
              .back_color = 11,
              .caption = "bb"});
  h.Draw();
  // A covers cells 0 to 5 and B, added later, takes 3 and 4. An 'a' therefore shows again in cell
  // 5, and cell 6 is the bare form.
  EXPECT_EQ(h.Inside(0, 0, 7), "aaabba ");
  EXPECT_EQ(h.Cell(3, 0).bg, 11);
  EXPECT_EQ(h.Cell(5, 0).bg, 14);
  EXPECT_EQ(h.Row(2, 4, 3), "Cap");  // the caption in the frame's top line
  EXPECT_EQ(h.text.At(3, 2).bg, forms::kFrameColour);
}

TEST(DrawTest, ADisabledLabelOrTextBoxShowsItsTextInColour8) {
  DrawHarness h;
  auto& label = h.form.Add({.name = "L",
                            .kind = ControlKind::kLabel,
                            .top = 0,
                            .width = 4,
                            .back_color = 14,
                            .fore_color = 0,
                            .enabled = false,
                            .caption = "L"});
  auto& box = h.form.Add({.name = "T",
                          .kind = ControlKind::kTextBox,
                          .top = 1,
                          .height = 3,
                          .width = 8,
                          .back_color = 11,
                          .enabled = false,
                          .text = "T"});
  h.Draw();
  EXPECT_EQ(h.Cell(0, 0).fg, 8);
  EXPECT_EQ(h.Cell(0, 0).bg, 14);
  // The box starts in row 1 and its frame takes one cell on each side, so its first letter is at
  // column 1, row 2.
  EXPECT_EQ(h.Cell(1, 2).byte, 'T');  // inside the text box's frame
  EXPECT_EQ(h.Cell(1, 2).fg, 8);
  EXPECT_EQ(h.Cell(1, 2).bg, 11);
  // Both references are used long after Add returned them, the label's even after another control
  // was added, so Add must not move controls it has already handed out.
  label.SetEnabled(true);
  box.SetEnabled(true);
  h.runtime->Redraw();
  EXPECT_EQ(h.Cell(0, 0).fg, 0);
  // The box was given no fore_color, so the 0 that comes back is the default.
  EXPECT_EQ(h.Cell(1, 2).fg, 0);
}

TEST(DrawTest, CaptionsHideTheAmpersandAndAreCutAtAWholeCharacter) {
  DrawHarness h;
  // A single & is dropped and && becomes one. What remains takes 1 + 2 + 1 + 1 = 5 cells, since あ
  // is two cells wide, and just fills the label.
  h.form.Add(
      {.name = "A", .kind = ControlKind::kLabel, .top = 0, .width = 5, .caption = S("&Yあ&&b")});
  // 5 cells: "あいう" needs 6; the third character is left out whole.
  h.form.Add({.name = "B",
              .kind = ControlKind::kLabel,
              .top = 1,
              .width = 5,
              .back_color = 14,
              .caption = S("あいう")});
  h.Draw();
  EXPECT_EQ(h.Inside(0, 0, 5), S("Yあ&b"));
  EXPECT_EQ(h.Inside(1, 0, 5), S("あい") + " ");
  // The fifth cell has to be an ordinary blank, not the left half of the character that was left
  // out.
  EXPECT_EQ(h.Cell(4, 1).part, machine::CellPart::kSingle);
  EXPECT_EQ(h.Cell(5, 1).bg, 7) << "nothing beyond the label";
}

TEST(DrawTest, ColoursOutsideTheRangeTakeTheNonNegativeRemainder) {
  DrawHarness h;
  auto& l = h.form.Add({.name = "A",
                        .kind = ControlKind::kLabel,
                        .back_color = 17,
                        .fore_color = -1,
                        .caption = "x"});
  // The remainder is already taken when the control is added: 17 - 16 = 1 and -1 + 16 = 15. The
  // setter does the same, turning -16 into 0.
  EXPECT_EQ(l.BackColor(), 1);
  EXPECT_EQ(l.ForeColor(), 15);
  l.SetBackColor(-16);
  EXPECT_EQ(l.BackColor(), 0);
  h.Draw();
  EXPECT_EQ(h.Cell(0, 0).fg, 15);
}

TEST(DrawTest, MarksFocusAndTheTextCursorShow) {
  DrawHarness h;
  auto& check = h.form.Add({.name = "C",
                            .kind = ControlKind::kCheckBox,
                            .top = 0,
                            .width = 9,
                            .tab_index = 1,
                            .caption = "on",
                            .value = 1});
  h.form.Add({.name = "O",
              .kind = ControlKind::kOptionButton,
              .top = 1,
              .width = 9,
              .tab_index = 2,
              .caption = "pick",
              .value = -1});
  // With tab_index 0 the box gets the focus when the form is shown, although it was added last.
  auto& box = h.form.Add({.name = "T",
                          .kind = ControlKind::kTextBox,
                          .top = 2,
                          .height = 3,
                          .width = 8,
                          .tab_index = 0,
                          .back_color = 15,
                          .text = "ab"});
  h.Draw();
  EXPECT_EQ(h.Inside(0, 0, 6), "[X] on");
  EXPECT_EQ(h.Inside(1, 0, 8), "(*) pick");
  // The focused box's cursor after "ab" is a reversed cell.
  EXPECT_TRUE(box.HasFocus());
  // Row 3 is the line inside the box's frame, and "ab" takes columns 1 and 2, so the cursor is in
  // column 3. Its background is 0, the text colour, in place of the box's 15.
  EXPECT_EQ(h.Cell(3, 3).bg, 0);
  EXPECT_EQ(h.Cell(2, 3).bg, 15);
  check.SetFocus();
  h.runtime->Redraw();
  EXPECT_EQ(h.Cell(3, 3).bg, 15) << "no cursor without the focus";
  // Column 4 holds the first letter of the caption, after the four cells of "[X] ".
  EXPECT_NE(h.Cell(4, 0).bg, 7) << "the focused check box's caption is highlighted";
}

TEST(DrawTest, ATextBoxScrollsToKeepTheCursorInside) {
  DrawHarness h;
  h.form.Add({.name = "T",
              .kind = ControlKind::kTextBox,
              .top = 0,
              .height = 3,
              .width = 6,
              .text = "abcdefgh"});
  h.Draw();
  // A field of 4 cells: the last three characters and the cursor after them.
  EXPECT_EQ(h.Inside(1, 1, 4), "fgh ");
}

TEST(DrawTest, PrintedLinesLieUnderTheFormsAndScrollUp) {
  Harness h;
  for (int i = 1; i <= 30; ++i) h.console.PrintLine("line " + std::to_string(i));
  forms::Form& form =
      h.runtime->AddForm({.name = "F", .top = 0, .left = 10, .height = 3, .width = 10});
  form.Show();
  h.runtime->Redraw();
  EXPECT_EQ(h.Row(0, 0, 6), "line 6") << "30 lines on 25 rows: the first five scrolled away";
  // The cell after the text holds byte 0 and not a space: a line does not fill the rest of its
  // row.
  EXPECT_EQ(h.text.At(6, 0).byte, 0);
  EXPECT_EQ(h.Row(24, 0, 7), "line 30");
  EXPECT_EQ(h.text.At(0, 24).bg, machine::kTransparent);
  EXPECT_EQ(h.text.At(10, 0).bg, forms::kFrameColour) << "the form covers the lines";
  EXPECT_EQ(h.console.History().size(), 30u);
  // Clear empties the rows that are shown but not the history, so the last two checks must come
  // out differently: an empty cell, yet 30 recorded lines.
  h.console.Clear();
  h.runtime->Redraw();
  EXPECT_EQ(h.text.At(0, 24).byte, 0);
  EXPECT_EQ(h.console.History().size(), 30u) << "the record stays";
}

TEST(DrawTest, ALongPrintedLineGoesOnInTheNextRowAtAWholeCharacter) {
  machine::TextConsole console;
  // After 79 letters there is no room left for a two-cell character, so it moves to the next row
  // whole, together with the one behind it.
  console.PrintLine(std::string(79, 'x') + S("あい"));
  // An empty line still takes up a row of its own, the third.
  console.PrintLine("");
  // ASSERT ends the test on a wrong size, because the index reads below would run past the end of
  // a shorter list.
  ASSERT_EQ(console.Rows().size(), 3u);
  EXPECT_EQ(console.Rows()[0], std::string(79, 'x'));
  EXPECT_EQ(console.Rows()[1], S("あい"));
  EXPECT_EQ(console.Rows()[2], "");
}

}  // namespace
}  // namespace forms_test
