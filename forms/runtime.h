// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The form runtime: the forms, the modal message and input boxes, and the event loop that
// delivers input and timer ticks to them, one handler at a time, on one thread.
//
//   machine::TextConsole console;
//   forms::Runtime runtime(clock, front_end, graphics, text, console);
//   forms::Form& pirun = runtime.AddForm(screens::MainWindowLayout());   // see forms/form.h
//   pirun.Show();
//   if (runtime.MsgBox(Sjis("本当に終了しますか？"), forms::MsgBoxButtons::kYesNo,
//                      Sjis("おんどけい")) == forms::MsgBoxResult::kYes) ...
//   std::string port = runtime.InputBox(prompt, title);
//   runtime.Run();
//
// The loop runs until Quit() or until no form is loaded. It sleeps in
// FrontEnd::WaitEvent until the next timer deadline or input, never spinning; after every
// batch of handlers it redraws the text plane if anything changed and presents a frame
// only when a plane changed.
//
// Modal boxes run a nested loop until they close: while one is open only the topmost box
// gets input, no timer fires, and the ticks that fall due are lost (each timer goes on at
// its next deadline after the box closes). A close request (the host window's close
// button) runs on_close_request at any time, also under a modal box; the handler may open
// a box of its own.
//
// A front end that names controls (a headless script) finds and clicks them through
// ControlFinder (forms/control_finder.h), which the runtime implements.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/control_finder.h"
#include "forms/form.h"
#include "forms/msg_box.h"
#include "machine/compositor.h"
#include "machine/front_end.h"
#include "machine/graphics_plane.h"
#include "machine/text_console.h"
#include "machine/text_plane.h"
#include "platform/clock.h"

namespace forms {

struct ModalBox;

// What a state dump shows of the open modal box (the topmost one).
struct OpenBoxInfo {
  bool is_input_box = false;
  std::string text;   // the message box's text or the input box's prompt, Shift-JIS
  std::string title;  // Shift-JIS
};

class Runtime : public FormHost, public ControlFinder {
 public:
  Runtime(platform::Clock& clock, machine::FrontEnd& front_end, machine::GraphicsPlane& graphics,
          machine::TextPlane& text, machine::TextConsole& console);
  ~Runtime() override;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Form& AddForm(const FormSpec& spec);
  // The form and every control of its table, in the table's order.
  Form& AddForm(const FormLayout& layout);
  // Pre: the form exists.
  Form& GetForm(std::string_view name);
  Form* FindForm(std::string_view name);
  const std::vector<std::unique_ptr<Form>>& Forms() const { return forms_; }

  // Runs the event loop until every form is unloaded or the run ends.
  void Run();
  // Ends the run: every loop, nested ones too, returns as soon as the handler that called
  // this returns.
  void Quit() { running_ = false; }
  bool Running() const { return running_; }

  // The buttons of each set are in forms/msg_box.h; a number outside the sets shows kOk.
  // Byte 13 in the text starts a new line. Returns the pressed button, or kNone when the
  // run ended while the box was open.
  MsgBoxResult MsgBox(std::string_view text, MsgBoxButtons buttons, std::string_view title = {});
  // Returns the typed text (Shift-JIS) on OK or Enter, the empty text on Cancel or Esc, or
  // when the run ended while the box was open.
  std::string InputBox(std::string_view prompt, std::string_view title = {});
  // The same, but nothing on Cancel or Esc (or when the run ended while the box was open).
  std::optional<std::string> InputBoxUnlessCancelled(std::string_view prompt,
                                                     std::string_view title = {});
  // The topmost open box, or nothing.
  std::optional<OpenBoxInfo> OpenBox() const;

  // The host window's close button. Unset: the run ends.
  std::function<void()> on_close_request;
  // Sees every key before the forms do; true when the key was the owner's own (full
  // screen, a screenshot), which then goes no further.
  std::function<bool(const machine::InputEvent&)> on_key;
  // kDropFile: the front end's owner handles it, the screen redrawn first. kDismissMessage
  // comes here, and kTerminate too, and then the run ends.
  std::function<void(const machine::InputEvent&)> on_host_event;
  // A deadline of the front end's owner besides the timers (a message that fades): the loop
  // wakes for it, under a modal box too, and calls on_host_deadline once it has come.
  std::function<platform::Nanos()> host_deadline;
  std::function<void()> on_host_deadline;

  // Redraws the text plane when anything changed and, for a front end that wants every
  // frame, presents a frame when a plane changed. The loop calls it after every batch of
  // handlers.
  void Redraw();
  // The screen as it is now, composited.
  const machine::RgbFrame& CurrentFrame();

  // How often the loop has woken from FrontEnd::WaitEvent.
  uint64_t WakeUps() const { return wake_ups_; }
  machine::TextConsole& Console() { return console_; }

  // FormHost
  platform::Nanos Now() const override { return clock_.Now(); }
  void MarkDirty() override { dirty_ = true; }
  void FormShown(Form& form) override;
  void FormHidden(Form& form) override;
  void CloseRequested() override;

  // ControlFinder
  FoundControl FindControl(std::string_view form, std::string_view name, int index) override;
  void Click(Control& control) override;

 private:
  // Delivers events until `done` is true or the run ends.
  void Loop(const std::function<bool()>& done);
  // Fires every timer due by now, each at most once, earliest deadline first.
  void FireDueTimers();
  platform::Nanos NextTimerDeadline() const;
  bool TimerDue(const Control& c) const;
  void Dispatch(const machine::InputEvent& ev);
  Form* InputForm();  // the form that takes keys: the top modal box or the top shown form
  Form* FormAt(int col, int row);
  MsgBoxResult RunModal(ModalBox& box);
  bool AnyFormLoaded() const;

  platform::Clock& clock_;
  machine::FrontEnd& front_end_;
  machine::GraphicsPlane& graphics_;
  machine::TextPlane& text_;
  machine::TextConsole& console_;
  machine::FramePresenter presenter_;
  std::vector<std::unique_ptr<Form>> forms_;
  std::vector<Form*> z_order_;     // shown forms, bottom first
  std::vector<ModalBox*> modals_;  // open boxes, bottom first
  bool running_ = true;
  bool dirty_ = true;
  uint64_t console_generation_ = UINT64_MAX;
  uint64_t drawn_generation_ = UINT64_MAX;  // the text plane's generation after our last draw
  uint64_t wake_ups_ = 0;
};

}  // namespace forms
