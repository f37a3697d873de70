// SPDX-License-Identifier: GPL-2.0-or-later
// The message box and the input box: answers, layout, the modal filter, and nesting.

#include "forms/modal_boxes.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "harness.h"

namespace forms_test {
namespace {

using forms::ControlKind;

// A form with one button that opens the box under test from its click.
struct Opener {
  // The handlers go in before Show, and "Other" sits directly below "Open", on control rows 3 to
  // 5.
  Opener(Harness& h, std::function<void()> open) : form(h.AddForm()) {
    form.Add({.name = "Open",
              .kind = ControlKind::kCommandButton,
              .top = 0,
              .left = 0,
              .height = 3,
              .width = 8})
        .on_click = std::move(open);
    auto& other = form.Add({.name = "Other",
                            .kind = ControlKind::kCommandButton,
                            .top = 3,
                            .left = 0,
                            .height = 3,
                            .width = 8});
    // The handler keeps a pointer to this Opener, so the object must stay where it was built for
    // as long as the form can get clicks.
    other.on_click = [this] { ++other_clicks; };
    form.Show();
  }
  forms::Form& form;
  int other_clicks = 0;
};

TEST(MessageBoxTest, ReturnsThePressedButton) {
  using B = forms::MsgBoxButtons;
  using R = forms::MsgBoxResult;
  const struct {
    B set;
    const char* answer;
    R result;
  } cases[] = {
      {B::kOk, "click MsgBox.OK", R::kOk},
      {B::kOk, "key Enter", R::kOk},
      {B::kOk, "key Esc", R::kOk},
      {B::kOk, "key Space", R::kOk},
      {B::kYesNo, "click MsgBox.Yes", R::kYes},
      {B::kYesNo, "click MsgBox.No", R::kNo},
      {B::kYesNo, "key y", R::kYes},
      {B::kYesNo, "key n", R::kNo},
      {B::kYesNo, "key Alt+N", R::kNo},
      {B::kYesNo, "key Enter", R::kYes},  // the first button has the focus
      {B::kYesNo, "key Tab\nkey Enter", R::kNo},
      {B::kYesNo, "key Right\nkey Space", R::kNo},
      {B::kYesNo, "key Esc\nkey x\nclick MsgBox.No", R::kNo},  // Esc and a stray letter do nothing
      {B::kYesNoCancel, "key Esc", R::kCancel},
      {B::kOkCancel, "click MsgBox.Cancel", R::kCancel},
      {B::kRetryCancel, "click MsgBox.Retry", R::kRetry},
      {static_cast<B>(2), "click MsgBox.OK", R::kOk},  // a number outside the sets: one OK
  };
  for (const auto& c : cases) {
    // The first line opens the box; the box's own event loop then reads the answer lines, before
    // the click handler returns.
    Harness h(std::string("click F.Open\n") + c.answer + "\n");
    R result = R::kNone;
    Opener opener(h, [&] { result = h.runtime->MsgBox("?", c.set); });
    EXPECT_EQ(h.Run(), 0) << c.answer;
    EXPECT_EQ(result, c.result) << "set " << static_cast<int>(c.set) << ": " << c.answer;
  }
}

TEST(MessageBoxTest, CaptionsLinesAndTitleAreDrawnCentred) {
  Harness h("click F.Open\nstate now\nclick MsgBox.No\n");
  Opener opener(
      h, [&] { h.runtime->MsgBox(S("データを\rけしますか？"), forms::MsgBoxButtons::kYesNo); });
  std::vector<std::string> rows;
  std::optional<forms::OpenBoxInfo> info;
  machine::TextPlane open;
  // Called for the script's "state now" line, while the box is open. Everything is copied here,
  // since the box has closed again by the time Run returns.
  h.requests.answer = [&](const std::string&) {
    info = h.runtime->OpenBox();
    for (int r = 0; r < machine::kTextRows; ++r) rows.push_back(h.Row(r));
    open = h.text;
    return platform::Status::Ok();
  };
  h.Run();
  ASSERT_TRUE(info.has_value());
  EXPECT_FALSE(info->is_input_box);
  EXPECT_EQ(info->text, S("データを\rけしますか？"));
  EXPECT_EQ(info->title, "");
  // Two lines, the buttons without their ampersands, the box in the middle of the screen.
  int first = -1;
  for (int r = 0; r < machine::kTextRows; ++r) {
    if (rows[r].find(S("データを")) != std::string::npos) first = r;
  }
  // The rows below are indexed from this one, so a missing text must stop the test here, where
  // first would still be -1.
  ASSERT_GT(first, 0);
  EXPECT_NE(rows[first + 1].find(S("けしますか？")), std::string::npos);
  const int buttons_row = first + 4;  // a gap row, the button's top row, its caption
  EXPECT_NE(rows[buttons_row].find(S("Y/はい")), std::string::npos);
  EXPECT_NE(rows[buttons_row].find(S("N/いいえ")), std::string::npos);
  EXPECT_EQ(rows[buttons_row].find('&'), std::string::npos);
  // The frame's top line holds no title; the box is centred both ways.
  const int top = first - 2;
  // Row gives one byte per cell, so a byte offset found in it is also a column. The text starts
  // three cells right of the box's left edge.
  const int left = static_cast<int>(rows[first].find(S("データを"))) - 3;
  // Measures the box along its top line by counting cells with background colour 1, stopping at
  // the screen's edge.
  int width = 0;
  while (left + width < machine::kTextCols && open.At(left + width, top).bg == 1) ++width;
  ASSERT_GT(width, 20);
  EXPECT_EQ(rows[top].substr(left + 1, width - 2), std::string(width - 2, ' '));
  // Left and right margins may differ by one, because an odd number of spare cells cannot be
  // halved: 39 split into 19 and 20.
  EXPECT_LE(std::abs(left - (machine::kTextCols - left - width)), 1);
  // Ten rows in all. Counted from the top line as 0, the text is on 2 and 3, the buttons on 5 to 7
  // with captions on 6, and the bottom line on 9.
  const int height = 2 + 1 + 2 + 1 + 3 + 1;  // frame, gap, lines, gap, buttons, gap
  EXPECT_LE(std::abs(top - (machine::kTextRows - top - height)), 1);
}

TEST(MessageBoxTest, ButtonCaptionsAreTheSystemsOwnBytes) {
  Harness h;
  // Made directly, without running an event loop, so the buttons can be inspected with no script.
  // They are looked up by the English names that scripts use, and Caption still holds the
  // ampersand that drawing leaves out.
  auto yes_no = forms::MakeMessageBox(*h.runtime, "x", forms::MsgBoxButtons::kYesNo, "");
  ASSERT_EQ(yes_no->buttons.size(), 2u);
  EXPECT_EQ(yes_no->Button("Yes")->Caption(), S("&Y/はい"));
  EXPECT_EQ(yes_no->Button("No")->Caption(), S("&N/いいえ"));
  auto ok = forms::MakeMessageBox(*h.runtime, "x", forms::MsgBoxButtons::kOk, "");
  ASSERT_EQ(ok->buttons.size(), 1u);
  EXPECT_EQ(ok->Button("OK")->Caption(), S("了解"));
}

TEST(InputBoxTest, OkAndEnterReturnTheTextCancelAndEscTheEmptyText) {
  // An empty result does not tell a cancelled box from an empty field confirmed with OK, as the
  // last case shows.
  const struct {
    const char* answer;
    const char* result_utf8;
  } cases[] = {
      {"type 3\nclick InputBox.OK", "3"},
      {"type 3\nkey Enter", "3"},
      {"type 3\nclick InputBox.Cancel", ""},
      {"type 3\nkey Esc", ""},
      {"type あ1\nkey Tab\ntype 2\nkey Enter", "あ12"},  // typed text goes to the field
      {"key Tab\nkey Tab\nkey Enter", ""},               // Tab to Cancel, Enter presses it
      {"click InputBox.OK", ""},
  };
  for (const auto& c : cases) {
    Harness h(std::string("click F.Open\n") + c.answer + "\n");
    // A value that no case expects, so an expected empty text cannot pass merely because the box
    // never returned one.
    std::string result = "unset";
    Opener opener(h, [&] { result = h.runtime->InputBox(S("ばんごう"), S("たいとる")); });
    EXPECT_EQ(h.Run(), 0) << c.answer;
    EXPECT_EQ(result, S(c.result_utf8)) << c.answer;
  }
}

TEST(InputBoxTest, RunsFromStartUpBeforeAnyFormIsShown) {
  Harness h("state s\ntype 2\nkey Enter\n");
  std::optional<forms::OpenBoxInfo> info;
  h.requests.answer = [&](const std::string&) {
    info = h.runtime->OpenBox();
    return platform::Status::Ok();
  };
  // InputBox runs its own event loop and consumes all three script lines itself, so the answer
  // callback has to be set before this call.
  EXPECT_EQ(h.runtime->InputBox(S("ポート\rばんごう"), S("たいとる")), "2");
  ASSERT_TRUE(info.has_value());
  EXPECT_TRUE(info->is_input_box);
  EXPECT_EQ(info->title, S("たいとる"));
  EXPECT_EQ(h.Run(), 0);  // no form loaded: the loop ends at once
}

TEST(InputBoxTest, AScriptErrorInsideItEndsTheRunWithExitCode1) {
  Harness h("type 2\nclick Pirun.Start\nkey Enter\n");
  EXPECT_EQ(h.runtime->InputBox("port?", ""), "");
  EXPECT_FALSE(h.runtime->Running());
  EXPECT_EQ(h.front->ExitCode(), 1);
  EXPECT_EQ(h.front->Error(), "line 2: no form Pirun");
  EXPECT_EQ(h.runtime->MsgBox("later", forms::MsgBoxButtons::kOk), forms::MsgBoxResult::kNone)
      << "no box opens once the run has ended";
}

TEST(MsgBoxTest, AButtonThatTheOpenBoxLacksIsAScriptError) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"click MsgBox.Cancel\n", "line 1: the open box has no button Cancel"},
      {"click MsgBox.Yes(0)\n", "line 1: the open box has no button Yes(0)"},
      {"click InputBox.OK\n", "line 1: no input box is open for InputBox.OK"},
  };
  for (const auto& c : cases) {
    Harness h(c.script);
    // The script error ends the run, which closes the box unanswered; hence kNone and not one of
    // its buttons.
    EXPECT_EQ(h.runtime->MsgBox("x", forms::MsgBoxButtons::kYesNo), forms::MsgBoxResult::kNone)
        << c.script;
    EXPECT_EQ(h.front->Error(), c.error);
  }
}

TEST(ModalFilterTest, NoOtherFormGetsEventsWhileABoxIsOpen) {
  Harness h("click F.Open\nclick F.Other\nkey Tab\nclick MsgBox.OK\nclick F.Other\n");
  Opener opener(h, [&] { h.runtime->MsgBox("x", forms::MsgBoxButtons::kOk); });
  // Goes straight to the form, as column then row. The form's frame takes one cell, so "Other"
  // covers screen rows 4 to 6 and this hits its middle row.
  opener.form.HandleMouseDown(1, 5);  // the mouse works on "Other" before the box
  EXPECT_EQ(opener.other_clicks, 1);
  EXPECT_EQ(h.Run(), 0);
  // One direct click plus the last script click. The click made under the box is neither an error
  // nor kept for later, which would have given 3.
  EXPECT_EQ(opener.other_clicks, 2) << "only the click after the box reached the form";
}

// Input from a list, for the events a script cannot send.
class QueueFrontEnd : public machine::FrontEnd {
 public:
  // Ignores the timeout and never waits. Once the list is empty each call reports the end of
  // input, so a loop under test finishes instead of hanging, and events left in the list show what
  // the runtime did not read.
  std::optional<machine::InputEvent> WaitEvent(platform::Nanos) override {
    machine::InputEvent ev;
    ev.kind = machine::InputEvent::Kind::kEndOfInput;
    if (!events.empty()) {
      ev = events.front();
      events.pop_front();
    }
    return ev;
  }
  void Present(const machine::RgbFrame&) override {}
  std::deque<machine::InputEvent> events;
};

// With ch left at 0 the event carries no key, as for a close or terminate request.
machine::InputEvent Event(machine::InputEvent::Kind kind, char ch = 0) {
  machine::InputEvent ev;
  ev.kind = kind;
  if (ch != 0) {
    ev.key = machine::Key::kCharacter;
    ev.ch = ch;
  }
  return ev;
}

TEST(CloseRequestTest, ReachesTheProgramUnderAModalBoxAndMayAskItself) {
  Harness h;
  QueueFrontEnd front;
  // A second runtime on the harness's clock and planes, reading from the queue and not from the
  // harness's script front end.
  forms::Runtime runtime(h.clock, front, *h.graphics, h.text, h.console);
  forms::Form& form = runtime.AddForm({.name = "F", .height = 5, .width = 10});
  form.Show();
  std::vector<std::string> log;
  // Runs while the "hello" box is still waiting, so the question opens as a second box on top of
  // it and takes the next key.
  runtime.on_close_request = [&] {
    log.push_back("close asked");
    const forms::MsgBoxResult answer = runtime.MsgBox("quit?", forms::MsgBoxButtons::kYesNo);
    log.push_back(answer == forms::MsgBoxResult::kYes  ? "yes"
                  : answer == forms::MsgBoxResult::kNo ? "no"
                                                       : "other");
    if (answer == forms::MsgBoxResult::kYes) runtime.Quit();
  };
  using Kind = machine::InputEvent::Kind;
  // The first close request opens the question and 'n' answers it, which returns to the outer box.
  // The second opens it again, and 'y' leads to Quit, which ends the outer box too.
  front.events = {Event(Kind::kCloseRequest), Event(Kind::kKey, 'n'), Event(Kind::kCloseRequest),
                  Event(Kind::kKey, 'y'),
                  Event(Kind::kKey, 'y')};  // never delivered: the run has ended
  const forms::MsgBoxResult outer = runtime.MsgBox("hello", forms::MsgBoxButtons::kOk);
  EXPECT_EQ(outer, forms::MsgBoxResult::kNone) << "the outer box ended with the run, unanswered";
  EXPECT_EQ(log, (std::vector<std::string>{"close asked", "no", "close asked", "yes"}));
  EXPECT_FALSE(runtime.Running());
  EXPECT_EQ(front.events.size(), 1u);
}

TEST(TerminateTest, TellsTheOwnerAndEndsTheRunAlsoUnderABox) {
  Harness h;
  QueueFrontEnd front;
  forms::Runtime runtime(h.clock, front, *h.graphics, h.text, h.console);
  int told = 0;
  // The terminate event reaches this callback even though a message box is open, and must do so
  // exactly once.
  runtime.on_host_event = [&](const machine::InputEvent& ev) {
    if (ev.kind == machine::InputEvent::Kind::kTerminate) ++told;
  };
  runtime.on_close_request = [] { FAIL() << "a terminate request asks nobody"; };
  front.events = {Event(machine::InputEvent::Kind::kTerminate)};
  EXPECT_EQ(runtime.MsgBox("x", forms::MsgBoxButtons::kYesNo), forms::MsgBoxResult::kNone);
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(runtime.Running());
}

TEST(CloseRequestTest, WithoutAHandlerEndsTheRun) {
  Harness h;
  QueueFrontEnd front;
  forms::Runtime runtime(h.clock, front, *h.graphics, h.text, h.console);
  // A form has to be shown, because without one the loop ends at once and the close request would
  // not be what ended it.
  runtime.AddForm({.name = "F"}).Show();
  front.events = {Event(machine::InputEvent::Kind::kCloseRequest),
                  Event(machine::InputEvent::Kind::kKey, 'y')};
  runtime.Run();
  EXPECT_FALSE(runtime.Running());
  // The unread key shows that the close request ended the run, not the end of the input.
  EXPECT_EQ(front.events.size(), 1u);
}

}  // namespace
}  // namespace forms_test
