// SPDX-License-Identifier: GPL-2.0-or-later
// Focus, tab order, option groups, access keys and the mouse, driven by scripts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace forms_test {
namespace {

using forms::ControlKind;

// A form like the settings dialog: two text boxes, a check box, buttons, a label, and
// controls that must never take the focus by Tab.
struct FocusForm {
  explicit FocusForm(Harness& h) : form(h.AddForm()) {
    Add(ControlKind::kLabel, "Label1", 0, 2, "&Name");
    Add(ControlKind::kTextBox, "Text1", 1, 3);
    Add(ControlKind::kTextBox, "Text2", 4, 4);
    Add(ControlKind::kCommandButton, "Owaru", 7, 0, "&Go");
    Add(ControlKind::kCheckBox, "Check1", 10, 1, "&Auto");
    Add(ControlKind::kCommandButton, "Hidden", 13, 5).SetVisible(false);
    Add(ControlKind::kCommandButton, "Off", 16, 6).SetEnabled(false);
    Add(ControlKind::kCommandButton, "NoStop", 19, 7).SetTabStop(false);
  }
  forms::Control& Add(ControlKind kind, const std::string& name, int left, int tab,
                      const std::string& caption = "") {
    forms::Control& c = form.Add({.name = name,
                                  .kind = kind,
                                  .top = 0,
                                  .left = left,
                                  .height = 3,
                                  .width = 3,
                                  .tab_index = tab,
                                  .caption = caption});
    c.on_got_focus = [this, name] { log.push_back("got " + name); };
    c.on_lost_focus = [this, name] { log.push_back("lost " + name); };
    c.on_click = [this, name] { log.push_back("click " + name); };
    return c;
  }
  forms::Form& form;
  std::vector<std::string> log;
};

TEST(FocusTest, AControlHiddenOrDisabledWithTheFocusHandsItOn) {
  Harness h("");
  FocusForm f(h);
  f.form.Show();
  f.form.Control("Owaru").SetVisible(false);  // as a threshold message hides Setumei
  f.form.Control("Check1").SetEnabled(false);
  const std::vector<std::string> expected = {
      "got Owaru",   "lost Owaru", "got Check1",  // hidden: on to the next in tab order
      "lost Check1", "got Text1",                 // disabled: on again
  };
  EXPECT_EQ(f.log, expected);
  EXPECT_TRUE(f.form.Control("Text1").HasFocus());
  f.form.Control("Text2").SetVisible(false);  // without the focus: nothing moves
  EXPECT_TRUE(f.form.Control("Text1").HasFocus());
}

TEST(FocusTest, TabWalksTheTabOrderSkippingWhatCannotTakeTheFocus) {
  Harness h("key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Shift+Tab\n");
  FocusForm f(h);
  f.form.Show();
  h.Run();
  const std::vector<std::string> expected = {
      "got Owaru",                  // the show: first in tab order
      "lost Owaru",  "got Check1",  // Tab
      "lost Check1", "got Text1",   // Tab
      "lost Text1",  "got Text2",   // Tab
      "lost Text2",  "got Owaru",   // Tab wraps round
      "lost Owaru",  "got Text2",   // Shift+Tab
  };
  EXPECT_EQ(f.log, expected);
}

TEST(FocusTest, AClickMovesTheFocusLostFocusFirstThenClicks) {
  Harness h(
      "click F.Text2\nclick F.Text1\nclick F.Owaru\nclick F.NoStop\nclick F.Off\n"
      "click F.Label1\n");
  FocusForm f(h);
  f.form.Show();
  f.log.clear();
  h.Run();
  const std::vector<std::string> expected = {
      "lost Owaru",
      "got Text2",
      "click Text2",  // a text box takes the focus
      "lost Text2",
      "got Text1",
      "click Text1",  //
      "lost Text1",
      "got Owaru",
      "click Owaru",  //
      "lost Owaru",
      "got NoStop",
      "click NoStop",  // outside the tab order, still clickable
      // "Off" is disabled: nothing. A label takes no focus, only its click.
      "click Label1",
  };
  EXPECT_EQ(f.log, expected);
}

TEST(FocusTest, EnterAndSpaceClickTheFocusedButtonSpaceTicksACheckBox) {
  Harness h("key Enter\nkey Space\nkey Tab\nkey Space\nkey Space\nkey Space\n");
  FocusForm f(h);
  f.form.Show();
  f.log.clear();
  h.Run();
  EXPECT_EQ(f.log,
            (std::vector<std::string>{"click Owaru", "click Owaru", "lost Owaru", "got Check1",
                                      "click Check1", "click Check1", "click Check1"}));
  EXPECT_EQ(f.form.Control("Check1").Value(), 1);
}

TEST(AccessKeysTest, AltLetterReachesTheMarkedControl) {
  Harness h("key Alt+A\nkey Alt+G\nkey Alt+N\nkey g\nkey Alt+Q\n");
  FocusForm f(h);
  f.form.Show();
  f.log.clear();
  h.Run();
  const std::vector<std::string> expected = {
      "lost Owaru",  "got Check1", "click Check1",  // Alt+A ticks the check box
      "lost Check1", "got Owaru",  "click Owaru",   // Alt+G clicks the button
      "lost Owaru",  "got Text1",                   // Alt+N: the control after the label
      // "g" alone outside a message box and Alt+Q (no such key) do nothing.
  };
  EXPECT_EQ(f.log, expected);
  EXPECT_EQ(f.form.Control("Check1").Value(), 1);
}

TEST(OptionGroupTest, SelectingOneClearsTheOthersAndArrowsFollowTheScreen) {
  Harness h("click F.Option3(0)\nkey Down\nkey Down\nkey Up\n");
  forms::Form& form = h.AddForm();
  // As in the settings dialog, element 1 comes first in the list but lies lower.
  auto& low = form.Add({.name = "Option3",
                        .index = 1,
                        .kind = ControlKind::kOptionButton,
                        .top = 4,
                        .left = 0,
                        .height = 1,
                        .width = 10,
                        .value = 0});
  auto& high = form.Add({.name = "Option3",
                         .index = 0,
                         .kind = ControlKind::kOptionButton,
                         .top = 1,
                         .left = 0,
                         .height = 3,
                         .width = 10,
                         .value = -1});
  auto& other = form.Add({.name = "Other",
                          .kind = ControlKind::kOptionButton,
                          .top = 6,
                          .left = 0,
                          .height = 1,
                          .width = 10});
  EXPECT_EQ(&form.Control("Option3", 1), &low);
  EXPECT_EQ(&form.Control("Option3(0)"), &high);
  low.SetValue(-1);
  EXPECT_EQ(high.Value(), 0);
  EXPECT_EQ(low.Value(), -1);
  std::vector<std::string> clicks;
  for (auto* c : {&low, &high, &other}) c->on_click = [&clicks, c] { clicks.push_back(c->Name()); };
  form.Show();
  h.Run();
  // click (0); Down to (1); Down to Other; Up back to (1).
  EXPECT_EQ(clicks, (std::vector<std::string>{"Option3(0)", "Option3(1)", "Other", "Option3(1)"}));
  EXPECT_EQ(low.Value(), -1);
  EXPECT_EQ(high.Value(), 0);
  EXPECT_EQ(other.Value(), 0);
}

TEST(MouseTest, TheTopmostControlUnderThePointerTakesTheClick) {
  Harness h;
  forms::Form& form =
      h.runtime->AddForm({.name = "F", .top = 2, .left = 3, .height = 10, .width = 20});
  std::vector<std::string> clicks;
  auto& under = form.Add({.name = "Under",
                          .kind = ControlKind::kCommandButton,
                          .top = 0,
                          .left = 0,
                          .height = 3,
                          .width = 6});
  auto& over = form.Add({.name = "Over",
                         .kind = ControlKind::kCommandButton,
                         .top = 0,
                         .left = 4,
                         .height = 3,
                         .width = 6});
  under.on_click = [&] { clicks.push_back("Under"); };
  over.on_click = [&] { clicks.push_back("Over"); };
  form.Show();
  // Control cells count from the first cell inside the frame: (0, 0) is screen (4, 3).
  form.HandleMouseDown(4, 3);
  form.HandleMouseDown(8, 3);  // both there: the later one covers
  over.SetVisible(false);
  form.HandleMouseDown(8, 3);
  form.HandleMouseDown(3, 3);  // the frame itself
  EXPECT_EQ(clicks, (std::vector<std::string>{"Under", "Over", "Under"}));
}

TEST(ScriptClicksTest, UnknownControlsStopTheRunKnownButUnreachableOnesAreIgnored) {
  const struct {
    const char* script;
    int exit_code;
    const char* error;
    int clicks;
  } cases[] = {
      {"click F.B\nclick F.B\n", 0, "", 2},
      {"click F.Nope\nclick F.B\n", 1, "line 1: no control F.Nope", 0},
      {"click G.B\n", 1, "line 1: no form G", 0},
      {"click F.Timer1\n", 1, "line 1: no control F.Timer1", 0},
      {"click MsgBox.OK\n", 1, "line 1: no message box is open for MsgBox.OK", 0},
      {"click InputBox.OK\n", 1, "line 1: no input box is open for InputBox.OK", 0},
      // A control array's element is named as the forms name it, and only so.
      {"click F.Opt(1)\nclick F.Opt(0)\n", 0, "", 2},
      {"click F.Opt(01)\n", 1, "line 1: no control F.Opt(01)", 0},
      {"click F.Opt\n", 1, "line 1: no control F.Opt", 0},
      {"click F.B(0)\n", 1, "line 1: no control F.B(0)", 0},
      {"click F.Hid\nclick F.Off\nclick F.B\n", 0, "", 1},
  };
  for (const auto& c : cases) {
    Harness h(c.script);
    forms::Form& form = h.AddForm();
    int clicks = 0;
    form.Add({.name = "B", .kind = ControlKind::kCommandButton, .width = 4}).on_click = [&] {
      ++clicks;
    };
    form.Add({.name = "Hid", .kind = ControlKind::kCommandButton, .visible = false}).on_click =
        [&] { ++clicks; };
    form.Add({.name = "Off", .kind = ControlKind::kCommandButton, .enabled = false}).on_click =
        [&] { ++clicks; };
    form.Add({.name = "Timer1", .kind = ControlKind::kTimer});
    for (int index : {0, 1}) {
      form.Add({.name = "Opt", .index = index, .kind = ControlKind::kOptionButton}).on_click = [&] {
        ++clicks;
      };
    }
    form.Show();
    EXPECT_EQ(h.Run(), c.exit_code) << c.script;
    EXPECT_EQ(h.front->Error(), c.error) << c.script;
    EXPECT_EQ(clicks, c.clicks) << c.script;
  }
}

}  // namespace
}  // namespace forms_test
