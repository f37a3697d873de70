// SPDX-License-Identifier: GPL-2.0-or-later
// The look of the form runtime as a whole screen: a sample form with every kind of
// control, the focus on a button, and an open message box over it.

#include <gtest/gtest.h>

#include "harness.h"
#include "tests/support/golden.h"

namespace forms_test {
namespace {

using forms::ControlKind;

// Builds one form in memory, lets a script press its Reset button, and compares the frame drawn at
// that moment with a stored golden image. The script's first click opens a message box from the
// button's handler, and that box takes the next script lines while the handler is still waiting.
// So the screenshot request arrives with the box open and the button focused. The last click
// answers No, which lets the handler return and the script end with exit code 0.
TEST(FormsGoldenTest, SampleFormWithAMessageBox) {
  Harness h("click Rei.Reset\nscreenshot forms_sample.png\nclick MsgBox.No\n");
  for (int i = 1; i <= 3; ++i) h.console.PrintLine(S("けいそくの じゅんびを しています…"));
  forms::Form& f = h.runtime->AddForm({.name = "Rei",
                                       .caption = S("おんどけいの れい"),
                                       .top = 1,
                                       .left = 1,
                                       .height = 23,
                                       .width = 78,
                                       .back_color = 7,
                                       .fore_color = 0});
  const char* buttons[] = {"スタート", "リセット", "せってい", "おわり(&Q)"};
  const char* names[] = {"Start", "Reset", "Settei", "Owari"};
  for (int i = 0; i < 4; ++i) {  // stacked without a gap, as in the main window
    f.Add({.name = names[i],
           .kind = ControlKind::kCommandButton,
           .top = 1 + 3 * i,
           .left = 2,
           .height = 3,
           .width = 13,
           .tab_index = i,
           .caption = S(buttons[i])});
  }
  f.Add({.name = "Label1",
         .index = 0,
         .kind = ControlKind::kLabel,
         .top = 1,
         .left = 56,
         .height = 1,
         .width = 8,
         .caption = S("なまえ")});
  // Three rows high from row 0, so its middle row lines up with Label1 on row 1; the label's cells
  // end at 56 + 8 = 64, where the box begins.
  f.Add({.name = "Text1",
         .kind = ControlKind::kTextBox,
         .top = 0,
         .left = 64,
         .height = 3,
         .width = 12,
         .tab_index = 4,
         .back_color = 15,
         .text = S("たろう")});
  f.Add({.name = "Label2",
         .kind = ControlKind::kLabel,
         .top = 4,
         .left = 56,
         .height = 1,
         .width = 20,
         .enabled = false,
         .caption = S("つかえない ラベル")});
  f.Add({.name = "Text2",
         .kind = ControlKind::kTextBox,
         .multi_line = true,
         .top = 5,
         .left = 56,
         .height = 4,
         .width = 20,
         .back_color = 11,
         .enabled = false,
         .text = S("おんどが\rあがりました！")});
  // A ticked check box holds 1, while the selected option button below holds -1.
  f.Add({.name = "Check1",
         .kind = ControlKind::kCheckBox,
         .top = 15,
         .left = 2,
         .height = 1,
         .width = 24,
         .tab_index = 5,
         .caption = S("じどうで つける(&A)"),
         .value = 1});
  f.Add({.name = "Check2",
         .kind = ControlKind::kCheckBox,
         .top = 17,
         .left = 2,
         .height = 1,
         .width = 24,
         .tab_index = 6,
         .caption = S("おとを だす")});
  // The options are placed in the form's cells, not the frame's: rows 16 and 18 and columns 32 to
  // 53 fall inside rows 15 to 19 and columns 30 to 55.
  f.Add({.name = "Frame1",
         .kind = ControlKind::kFrame,
         .top = 15,
         .left = 30,
         .height = 5,
         .width = 26,
         .caption = S("センサーの しゅるい")});
  f.Add({.name = "Option3",
         .index = 0,
         .kind = ControlKind::kOptionButton,
         .top = 16,
         .left = 32,
         .height = 1,
         .width = 22,
         .tab_index = 7,
         .caption = S("きおん センサー"),
         .value = -1});
  f.Add({.name = "Option3",
         .index = 1,
         .kind = ControlKind::kOptionButton,
         .top = 18,
         .left = 32,
         .height = 1,
         .width = 22,
         .tab_index = 8,
         .tab_stop = false,
         .caption = S("えきおん センサー")});
  f.Add({.name = "Timer1", .kind = ControlKind::kTimer, .interval = 200});
  // MsgBox returns only once the box is answered, so this handler is still running during the
  // screenshot.
  f.Control("Reset").on_click = [&] {
    h.runtime->MsgBox(S("データを けしますか？"), forms::MsgBoxButtons::kYesNo, S("おんどけい"));
  };
  f.Show();
  // Without this count the test would pass even if no screenshot request came and nothing was
  // compared.
  int shots = 0;
  h.requests.answer = [&](const std::string& request) {
    EXPECT_EQ(request.rfind("screenshot ", 0), 0u) << request;
    ++shots;
    EXPECT_TRUE(f.Control("Reset").HasFocus());
    support::ExpectMatchesGolden(h.runtime->CurrentFrame(), "forms_sample");
    return platform::Status::Ok();
  };
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(shots, 1);
}

}  // namespace
}  // namespace forms_test
