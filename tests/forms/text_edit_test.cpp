// SPDX-License-Identifier: GPL-2.0-or-later
// Editing in a text box: typed UTF-8 stored as Shift-JIS, the cursor moving by whole
// characters, and the key press handler.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace forms_test {
namespace {

using forms::ControlKind;

struct EditCase {
  const char* script;
  const char* text_utf8;  // the box's text afterwards
  // Counts Shift-JIS bytes, not characters: a kana takes two and an ASCII letter one. In "aあb" the
  // cursor starts at 4 after typing, Left takes it to 3 and then 1, and Right passes the whole
  // kana back to 3.
  size_t cursor;          // bytes
};

TEST(TextEditTest, EditingKeysWorkOnWholeShiftJisCharacters) {
  const EditCase cases[] = {
      {"type あいう\n", "あいう", 6},
      {"type あいう\nkey Backspace\n", "あい", 4},
      {"type あいう\nkey Left\nkey Backspace\n", "あう", 2},
      {"type あいう\nkey Home\nkey Delete\n", "いう", 0},
      {"type aあb\nkey Left\nkey Left\nkey Right\n", "aあb", 3},
      {"type いう\nkey Home\ntype あ\nkey End\ntype x\n", "あいうx", 7},
      {"type ab\nkey Home\nkey Backspace\nkey End\nkey Delete\n", "ab", 2},
      {"type 1😀2\n", "1?2", 3},  // no Shift-JIS for the emoji
      {"type ℃\n", "℃", 2},
      {"type a\tb\n", "ab", 2},                             // control bytes are not typed
      {"type ab\nkey Enter\nkey Space\nkey a\n", "ab", 2},  // letters arrive as text only
  };
  for (const auto& c : cases) {
    // Each case gets a new harness, so no text, cursor or focus carries over from the one before.
    Harness h(c.script);
    forms::Form& form = h.AddForm();
    forms::Control& box =
        form.Add({.name = "Text1", .kind = ControlKind::kTextBox, .height = 3, .width = 12});
    form.Show();
    h.Run();
    EXPECT_EQ(box.Text(), S(c.text_utf8)) << c.script;
    EXPECT_EQ(box.Cursor(), c.cursor) << c.script;
  }
}

TEST(TextEditTest, KeyPressSeesTheCharacterCodesAndMaySwallowThem) {
  Harness h("type aあ\nkey Enter\nkey Backspace\ntype x\nkey Esc\n");
  forms::Form& form = h.AddForm();
  forms::Control& box =
      form.Add({.name = "Text1", .kind = ControlKind::kTextBox, .height = 3, .width = 12});
  // A two-byte character reaches the handler as one code, lead byte high: あ is 0x82A0, not 0x82
  // and then 0xA0.
  std::vector<int> codes;
  box.on_key_press = [&](int& code) {
    codes.push_back(code);
    // The handler gets the code by reference, and 0 cancels the key. The refused Backspace leaves
    // あ in place and the refused x adds nothing, while Enter (13) and Esc (27) are reported
    // without changing the text.
    if (code == 8 || code == 'x') code = 0;  // Backspace and "x" are refused
  };
  form.Show();
  h.Run();
  EXPECT_EQ(codes, (std::vector<int>{'a', 0x82A0, 13, 8, 'x', 27}));
  EXPECT_EQ(box.Text(), S("aあ"));
}

TEST(TextEditTest, AKeyPressHandlerMayReplaceTheCharacter) {
  Harness h("type abc\n");
  forms::Form& form = h.AddForm();
  forms::Control& box =
      form.Add({.name = "Text1", .kind = ControlKind::kTextBox, .height = 3, .width = 12});
  box.on_key_press = [](int& code) {
    // The replacement may be wider than what was typed: one byte becomes two, and the box stores
    // both.
    if (code == 'b') code = 0x82A0;  // "あ"
  };
  form.Show();
  h.Run();
  EXPECT_EQ(box.Text(), S("aあc"));
}

TEST(TextEditTest, ADisabledOrUnfocusedBoxTakesNoText) {
  // The first text arrives while the button has the focus. Clicking the disabled box does not move
  // the focus there, so the second text misses it too and "T" remains.
  Harness h("type abc\nclick F.Text1\ntype abc\n");
  forms::Form& form = h.AddForm();
  forms::Control& button = form.Add(
      {.name = "B", .kind = ControlKind::kCommandButton, .top = 5, .width = 4, .tab_index = 0});
  forms::Control& off = form.Add({.name = "Text1",
                                  .kind = ControlKind::kTextBox,
                                  .tab_index = 1,
                                  .enabled = false,
                                  .text = "T"});
  form.Show();
  EXPECT_TRUE(button.HasFocus());
  h.Run();
  EXPECT_EQ(off.Text(), "T");
}

}  // namespace
}  // namespace forms_test
