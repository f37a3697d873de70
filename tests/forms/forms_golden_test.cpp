// The look of the form runtime as a whole screen: a sample form with every kind of
// control, the focus on a button, and an open message box over it.

#include <gtest/gtest.h>

#include "harness.h"
#include "tests/support/golden.h"

namespace windows_test {
namespace {

using forms::ControlKind;

TEST(FormsGolden, SampleFormWithAMessageBox) {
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
    f.Add({.kind = ControlKind::kCommandButton,
           .name = names[i],
           .top = 1 + 3 * i,
           .left = 2,
           .height = 3,
           .width = 13,
           .caption = S(buttons[i]),
           .tab_index = i});
  }
  f.Add({.kind = ControlKind::kLabel,
         .name = "Label1",
         .index = 0,
         .top = 1,
         .left = 56,
         .height = 1,
         .width = 8,
         .caption = S("なまえ")});
  f.Add({.kind = ControlKind::kTextBox,
         .name = "Text1",
         .top = 0,
         .left = 64,
         .height = 3,
         .width = 12,
         .text = S("たろう"),
         .tab_index = 4,
         .back_color = 15});
  f.Add({.kind = ControlKind::kLabel,
         .name = "Label2",
         .top = 4,
         .left = 56,
         .height = 1,
         .width = 20,
         .caption = S("つかえない ラベル"),
         .enabled = false});
  f.Add({.kind = ControlKind::kTextBox,
         .name = "Text2",
         .top = 5,
         .left = 56,
         .height = 4,
         .width = 20,
         .text = S("おんどが\rあがりました！"),
         .enabled = false,
         .multi_line = true,
         .back_color = 11});
  f.Add({.kind = ControlKind::kCheckBox,
         .name = "Check1",
         .top = 15,
         .left = 2,
         .height = 1,
         .width = 24,
         .caption = S("じどうで つける(&A)"),
         .tab_index = 5,
         .value = 1});
  f.Add({.kind = ControlKind::kCheckBox,
         .name = "Check2",
         .top = 17,
         .left = 2,
         .height = 1,
         .width = 24,
         .caption = S("おとを だす"),
         .tab_index = 6});
  f.Add({.kind = ControlKind::kFrame,
         .name = "Frame1",
         .top = 15,
         .left = 30,
         .height = 5,
         .width = 26,
         .caption = S("センサーの しゅるい")});
  f.Add({.kind = ControlKind::kOptionButton,
         .name = "Option3",
         .index = 0,
         .top = 16,
         .left = 32,
         .height = 1,
         .width = 22,
         .caption = S("きおん センサー"),
         .tab_index = 7,
         .value = -1});
  f.Add({.kind = ControlKind::kOptionButton,
         .name = "Option3",
         .index = 1,
         .top = 18,
         .left = 32,
         .height = 1,
         .width = 22,
         .caption = S("えきおん センサー"),
         .tab_index = 8,
         .tab_stop = false});
  f.Add({.kind = ControlKind::kTimer, .name = "Timer1", .interval = 200});
  f.Control("Reset").on_click = [&] {
    h.runtime->MsgBox(S("データを けしますか？"), 4, S("おんどけい"));
  };
  f.Show();
  int shots = 0;
  h.runtime->on_host_event = [&](const platform::InputEvent& ev) {
    ASSERT_EQ(ev.kind, platform::InputEvent::Kind::kScriptScreenshot);
    ++shots;
    EXPECT_TRUE(f.Control("Reset").HasFocus());
    support::ExpectMatchesGolden(h.runtime->CurrentFrame(), "forms_sample");
  };
  EXPECT_EQ(h.runtime->Run(), 0);
  EXPECT_EQ(shots, 1);
}

}  // namespace
}  // namespace windows_test
