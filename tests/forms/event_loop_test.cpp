// SPDX-License-Identifier: GPL-2.0-or-later
// The event loop: when it ends, when it presents, the load event, the host hooks, and the
// controls' names and visible properties.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace forms_test {
namespace {

using forms::ControlKind;

// Drives forms through the event loop with a script of clicks, keys, waits and host requests, and
// checks what the handlers saw, how often a frame was presented and how the run ended. The script
// goes to the harness first, forms and handlers are set up next, and Run then plays the lines in
// order, returning 0, or 1 once a request has failed. Waits move the harness's clock, so times can
// be compared exactly. The tests of the load event and of control properties work on the forms
// directly, without a run.
TEST(EventLoopTest, EndsWhenNoFormIsLoadedOrOnQuitAndLaterLinesAreNotRun) {
  const struct {
    const char* button;
    int clicks_after;
  } cases[] = {{"Unload", 0}, {"Quit", 0}, {"Hide", 1}};
  for (const auto& c : cases) {
    // One script serves all cases: the last click and the time on the clock show whether the run
    // was still going after the first line.
    Harness h(std::string("click F.") + c.button + "\nwait 1000\nclick G.Count\n");
    forms::Form& f = h.AddForm("F");
    forms::Form& g = h.AddForm("G");
    int count = 0;
    g.Add({.name = "Count", .kind = ControlKind::kCommandButton}).on_click = [&] { ++count; };
    f.Add({.name = "Unload", .kind = ControlKind::kCommandButton}).on_click = [&] {
      f.Unload();
      // Both forms have to be unloaded, since a single loaded form keeps the run going.
      g.Unload();
    };
    f.Add({.name = "Quit", .kind = ControlKind::kCommandButton}).on_click = [&] {
      h.runtime->Quit();
    };
    f.Add({.name = "Hide", .kind = ControlKind::kCommandButton}).on_click = [&] {
      f.Hide();  // hidden forms stay loaded: the run goes on
    };
    f.Show();
    g.Show();
    EXPECT_EQ(h.Run(), 0) << c.button;
    EXPECT_FALSE(h.runtime->Running());
    EXPECT_EQ(count, c.clicks_after) << c.button;
    // If the run ends on the first click, the wait does not begin and the clock stays at 0.
    EXPECT_EQ(h.clock.Now(), c.clicks_after ? 1000 * kMs : 0) << c.button;
  }
}

TEST(EventLoopTest, PresentsOnlyWhenAPlaneChanged) {
  Harness h("wait 900\n");
  forms::Form& f = h.AddForm();
  auto& label = f.Add({.name = "L", .kind = ControlKind::kLabel, .width = 5});
  int ticks = 0;
  auto& idle = f.Add({.name = "Idle", .kind = ControlKind::kTimer, .interval = 200});
  idle.on_timer = [&] { label.SetCaption("same"); };  // the same text every time
  f.Add({.name = "Busy", .kind = ControlKind::kTimer, .interval = 500}).on_timer = [&] {
    label.SetCaption(std::to_string(++ticks));
  };
  f.Show();
  h.Run();
  // The 500 ms timer fires once within 900 ms; its second tick would be due at 1000.
  ASSERT_EQ(ticks, 1);
  // The first frame, "same" at the first 200 ms tick, "1" at 500 ms, "same" at 600 ms.
  EXPECT_EQ(h.front->PresentCount(), 4);
}

TEST(EventLoopTest, LoadRunsOnceOnTheFirstShowBeforeTheFormAppears) {
  Harness h;
  forms::Form& f = h.AddForm();
  std::vector<bool> visible_during_load;
  // One entry is added per call, so a list of exactly one false shows both that the load event ran
  // once and that the form was still hidden.
  f.on_load = [&] { visible_during_load.push_back(f.Visible()); };
  f.Show();
  // Hide leaves the form loaded, so the second Show has nothing to load.
  f.Hide();
  f.Show();
  EXPECT_EQ(visible_during_load, std::vector<bool>{false});
  EXPECT_TRUE(f.Loaded());
}

TEST(EventLoopTest, ScriptRequestsReachTheHostWithAFreshScreenAndAFailedOneStopsTheRun) {
  Harness h(
      "click F.B\nscreenshot shot.png\nstate state.json\ndrop run.csv\nstate full/x\n"
      "click F.B\n");
  forms::Form& f = h.AddForm();
  int clicks = 0;
  auto& button = f.Add(
      {.name = "B", .kind = ControlKind::kCommandButton, .height = 3, .width = 8, .caption = "a"});
  button.on_click = [&] { button.SetCaption(std::to_string(++clicks)); };
  f.Show();
  // The click in the first line changes the caption to "1". Each request must already find it on
  // the plane, so the redraw has to come before the host is called.
  h.requests.answer = [&](const std::string& request) {
    EXPECT_EQ(h.text.At(4, 2).byte, '1') << "redrawn before " << request;
    return request == "state full/x" ? platform::Status::Failure("cannot write full/x")
                                     : platform::Status::Ok();
  };
  EXPECT_EQ(h.Run(), 1);
  EXPECT_EQ(h.requests.log, (std::vector<std::string>{"screenshot shot.png", "state state.json",
                                                      "drop run.csv", "state full/x"}));
  // The failing request is the fifth line of the script, and its number is put in front of the
  // host's message.
  EXPECT_EQ(h.front->Error(), "line 5: cannot write full/x");
  EXPECT_EQ(clicks, 1) << "the line after the error does not run";
}

TEST(EventLoopTest, TheKeyHookSeesEveryKeyFirstAndKeepsTheOnesItTakes) {
  Harness h("key Enter\nkey F12\nkey Space\nkey Enter\n");
  forms::Form& f = h.AddForm();
  int clicks = 0;
  f.Add({.name = "B", .kind = ControlKind::kCommandButton, .height = 3, .width = 8}).on_click =
      [&] { ++clicks; };
  f.Show();
  std::vector<machine::Key> seen;
  // Returning true takes the key, so the form does not get it; returning false lets it through.
  h.runtime->on_key = [&](const machine::InputEvent& ev) {
    seen.push_back(ev.key);
    return ev.key == machine::Key::kF12 || ev.key == machine::Key::kSpace;
  };
  h.Run();
  using machine::Key;
  EXPECT_EQ(seen, (std::vector<Key>{Key::kEnter, Key::kF12, Key::kSpace, Key::kEnter}));
  // The two Enter keys pass the hook and press the button, the only control there is to have the
  // focus.
  EXPECT_EQ(clicks, 2);  // Space would have pressed the button too
}

TEST(ControlsTest, AreFoundByNameAndListTheirVisibleProperties) {
  Harness h;
  forms::Form& f = h.AddForm("Fsettei");
  // A control with an index is found as name(index), here "Option3(0)", while BaseName leaves the
  // index off.
  f.Add({.name = "Option3",
         .index = 0,
         .kind = ControlKind::kOptionButton,
         .caption = "a",
         .value = -1});
  f.Add({.name = "Label1", .index = 0, .kind = ControlKind::kLabel, .caption = "c"});
  f.Add({.name = "Timer2", .kind = ControlKind::kTimer, .enabled = false, .interval = 500});
  f.Add({.name = "Text1", .kind = ControlKind::kTextBox, .back_color = 14, .text = "t"});
  f.Add({.name = "Check1", .kind = ControlKind::kCheckBox, .caption = "k", .value = 1});
  // Joins the names in the order Properties returns them, so the comparisons fix the order too,
  // which the reads by position at the end depend on.
  auto names = [&](const char* name) {
    std::string out;
    for (const auto& p : f.Control(name).Properties()) out += p.name + " ";
    return out;
  };
  EXPECT_EQ(f.FindControl("Option3(1)"), nullptr);
  EXPECT_EQ(f.Control("Option3(0)").BaseName(), "Option3");
  EXPECT_EQ(names("Option3(0)"), "Caption Value Visible Enabled BackColor ForeColor ");
  EXPECT_EQ(names("Label1(0)"), "Caption Visible Enabled BackColor ForeColor ");
  EXPECT_EQ(names("Timer2"), "Enabled Interval ");
  EXPECT_EQ(names("Text1"), "Text Visible Enabled BackColor ForeColor ");
  const auto props = f.Control("Check1").Properties();
  // std::get throws when the variant holds another type, so these reads also check that numbers
  // are int64_t, texts std::string and switches bool.
  EXPECT_EQ(std::get<int64_t>(props[1].value), 1);
  EXPECT_EQ(std::get<std::string>(f.Control("Text1").Properties()[0].value), "t");
  EXPECT_EQ(std::get<bool>(f.Control("Timer2").Properties()[0].value), false);
  EXPECT_EQ(std::get<int64_t>(f.Control("Timer2").Properties()[1].value), 500);
}

}  // namespace
}  // namespace forms_test
