// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Forms and their controls on the 80 x 25 text plane.
//
// A form is a framed rectangle (top row, left column, height and width in cells, frame
// included) with its caption in the frame's top line. Control positions count from the
// first cell inside the frame. A later control of the form's list covers an earlier one.
// Texts and captions are Shift-JIS bytes; colours are palette indices (any int is taken
// into 0..15 with the non-negative remainder of 16). The timers of a form run while it is
// loaded (from its first show until Unload), shown or hidden.
//
// A form is defined from its table (forms/window_layouts.h), or control by control; the
// runtime owns it, and handlers are plain functions:
//
//   forms::Form& pirun = runtime.AddForm(screens::MainWindowLayout());
//   forms::Form& f = runtime.AddForm({.name = "F", .top = 0, .left = 63, .height = 25,
//                                     .width = 17});
//   forms::Control& start = f.Add({.name = "Start", .kind = forms::ControlKind::kCommandButton,
//                                  .top = 17, .left = 2, .height = 3, .width = 11,
//                                  .tab_index = 4, .caption = Sjis("スタート")});
//   start.on_click = [&] { StartClick(); };
//   f.Add({.name = "Timer1", .kind = forms::ControlKind::kTimer}).on_timer = ...;
//   f.on_load = [&] { Load(); };
//   f.Show();                          // the first show runs on_load
//   pirun.Control("Option3", 1).SetValue(forms::kValueSelected);  // or "Option3(1)"
//   pirun.FindControl("Nothing");      // nullptr; Control("Nothing") aborts with the name

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "forms/timers.h"
#include "machine/input_event.h"

namespace forms {

enum class ControlKind {
  kLabel,
  kTextBox,
  kCommandButton,
  kCheckBox,
  kOptionButton,
  kFrame,
  kTimer
};

// One control as a form's table lists it: the name, the kind, the place and size, the tab
// order, the colours, the initial state, the caption or text and the value.
struct ControlSpec {
  std::string name{};
  int index = -1;  // the element of a control array, -1 for a plain control
  ControlKind kind = ControlKind::kLabel;
  bool multi_line = false;  // text boxes
  int top = 0, left = 0, height = 1, width = 1;
  int tab_index = 0;
  int back_color = 7;
  int fore_color = 0;
  bool enabled = true;
  bool visible = true;
  bool tab_stop = true;
  std::string caption{};     // labels, buttons, check and option buttons, frames
  std::string text{};        // text boxes
  int value = 0;             // check box kValueChecked or 0; option button kValueSelected or 0
  bool use_mnemonic = true;  // false: an ampersand in the caption is shown as it is
  int64_t interval = 0;      // timers, in ms
};

// The values of a ticked check box and of a selected option button.
inline constexpr int kValueChecked = 1;
inline constexpr int kValueSelected = -1;

// The character codes on_key_press receives for the editing keys.
inline constexpr int kAsciiBackspace = 8;
inline constexpr int kAsciiEnter = 13;
inline constexpr int kAsciiEscape = 27;

// One visible property for scripts and state dumps; texts are Shift-JIS.
struct Property {
  std::string name;  // "Caption", "Text", "Visible", "Enabled", "Value", ...
  std::variant<bool, int64_t, std::string> value;
};

class Form;
class FormHost;
class Runtime;

class Control {
 public:
  Control(Form& owner, const ControlSpec& spec);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // Handlers. on_key_press receives the character code (kAsciiEnter, kAsciiBackspace,
  // kAsciiEscape, a typed byte, or lead * 256 + trail for a full-width character); setting
  // it to 0 swallows the key.
  std::function<void()> on_click;
  std::function<void()> on_got_focus;
  std::function<void()> on_lost_focus;
  std::function<void(int& key_ascii)> on_key_press;
  std::function<void()> on_timer;

  ControlKind Kind() const { return kind_; }
  // "Start", or "Option3(1)" for element 1 of a control array.
  const std::string& Name() const { return name_; }
  const std::string& BaseName() const { return base_name_; }
  int Index() const { return index_; }
  Form& Owner() const { return owner_; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view sjis);
  const std::string& Text() const { return text_; }
  void SetText(std::string_view sjis);  // the cursor goes to the end of the text
  bool Enabled() const { return enabled_; }
  // A timer: enabling a stopped one starts a full interval, enabling an enabled one
  // changes nothing, disabling stops it.
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  int Value() const { return value_; }
  // An option button set to -1 clears every other option button of its form.
  // Setting a value runs no click handler.
  void SetValue(int value);
  int BackColor() const { return back_color_; }
  void SetBackColor(int colour);
  int ForeColor() const { return fore_color_; }
  void SetForeColor(int colour);
  int TabIndex() const { return tab_index_; }
  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool tab_stop) { tab_stop_ = tab_stop; }
  bool MultiLine() const { return multi_line_; }
  bool UseMnemonic() const { return use_mnemonic_; }
  // Timer interval in ms; 0 stops the timer. Setting it on an enabled timer restarts it
  // from now, even with the same value.
  int64_t Interval() const { return interval_; }
  void SetInterval(int64_t ms);
  bool TimerRunning() const { return running_; }
  // A timer that keeps its ticks while a message or input box is open (every other timer
  // waits, and the ticks it missed behind the box are lost). Its handler runs behind the
  // box, so it must not draw on what the box covers.
  void SetTicksBehindBoxes(bool on) { ticks_behind_boxes_ = on; }
  bool TicksBehindBoxes() const { return ticks_behind_boxes_; }
  platform::Nanos TimerDeadline() const { return schedule_.NextDeadline(); }

  int Top() const { return top_; }
  int Left() const { return left_; }
  int Height() const { return height_; }
  int Width() const { return width_; }

  // Gives this control the focus of its form (the old one's lost focus runs first).
  // Ignored for a control that cannot take the focus.
  void SetFocus();
  bool HasFocus() const;
  // Enabled, visible, and a kind that takes input (text box, button, check, option).
  bool CanTakeFocus() const;
  // Text box: the byte offset of the cursor in Text().
  size_t Cursor() const { return cursor_; }

  std::vector<Property> Properties() const;

 private:
  friend class Form;
  friend class Runtime;
  void Changed();
  void PassFocusOn();
  void StartTimer();
  void FireTimer(platform::Nanos now);  // runs on_timer and schedules the next deadline
  void SkipMissedTicks(platform::Nanos now);
  void EditKey(const machine::InputEvent& ev);  // text box editing keys
  void TypeText(std::string_view sjis);

  Form& owner_;
  ControlKind kind_;
  std::string base_name_;
  int index_;
  std::string name_;
  int top_, left_, height_, width_;
  std::string caption_;
  std::string text_;
  size_t cursor_ = 0;
  int tab_index_;
  bool tab_stop_;
  bool enabled_;
  bool visible_;
  bool multi_line_;
  bool use_mnemonic_;
  int value_;
  int back_color_;
  int fore_color_;
  int64_t interval_;
  bool running_ = false;
  bool ticks_behind_boxes_ = false;
  uint64_t timer_generation_ = 0;  // bumped by every start, so a handler's restart is kept
  TimerSchedule schedule_;
};

struct FormSpec {
  std::string name{};
  std::string caption{};
  int top = 0, left = 0, height = 3, width = 3;
  int back_color = 7;
  int fore_color = 0;
  bool control_box = true;
};

// A form and its controls in the form's list order (a later control covers an earlier one).
struct FormLayout {
  FormSpec form;
  std::vector<ControlSpec> controls;
};

class Form {
 public:
  Form(FormHost& host, const FormSpec& spec);
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  std::function<void()> on_load;  // on the first show

  forms::Control& Add(const ControlSpec& spec);
  // "Option3(1)" or ("Option3", 1). A missing control is a programming error: it prints
  // "ondokei: no control NAME on form FORM" and aborts, in every build.
  forms::Control& Control(std::string_view name);
  forms::Control& Control(std::string_view base_name, int index);
  // nullptr when the form has no such control (names from outside, such as a script's).
  forms::Control* FindControl(std::string_view name);
  // Element `index` of the control array `base_name`, or for -1 the control `base_name`.
  forms::Control* FindControl(std::string_view base_name, int index);
  const std::vector<std::unique_ptr<forms::Control>>& Controls() const { return controls_; }

  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view sjis);
  int Top() const { return top_; }
  int Left() const { return left_; }
  int Height() const { return height_; }
  int Width() const { return width_; }
  int BackColor() const { return back_color_; }
  int ForeColor() const { return fore_color_; }
  bool ControlBox() const { return control_box_; }

  // The first show loads the form (on_load runs before it appears); showing a shown form
  // brings it to the front. The focus goes to the first control in tab order that can
  // take it when no control of the form has it.
  void Show();
  void Hide();
  // Hides the form and ends its load; the event loop ends when no form is loaded.
  void Unload();
  bool Visible() const { return visible_; }
  bool Loaded() const { return loaded_; }

  forms::Control* Focused() const { return focus_; }
  // Moves the focus: the old control's lost focus, then the new one's got focus.
  void MoveFocus(forms::Control* to);
  // The next (or previous) control in tab order that can take the focus and is a tab stop.
  forms::Control* NextInTabOrder(const forms::Control* from, bool backwards) const;

  // Input, already routed to this form. The mouse cell is in screen coordinates.
  void HandleKey(const machine::InputEvent& ev);
  void HandleText(std::string_view utf8);
  void HandleMouseDown(int col, int row);
  // What a click on the control does: the focus where it can go, then the click.
  void ClickControl(forms::Control& control);
  // Alt+letter: the control whose caption marks the letter. Returns false when none.
  bool HandleAccessKey(char letter);
  // Lets the message box and input box see keys first; returns true to consume.
  std::function<bool(const machine::InputEvent&)> key_filter;
  // Where typed text goes when the focus is not on a text box (the input box's field).
  forms::Control* text_sink = nullptr;

  FormHost& Host() const { return host_; }
  void Changed();

 private:
  friend class forms::Control;
  friend class Runtime;
  void SelectOption(forms::Control& option);
  void MoveInOptionGroup(forms::Control& from, int step);

  FormHost& host_;
  std::string name_;
  std::string caption_;
  int top_, left_, height_, width_;
  int back_color_, fore_color_;
  bool control_box_;
  bool visible_ = false;
  bool loaded_ = false;
  forms::Control* focus_ = nullptr;
  std::vector<std::unique_ptr<forms::Control>> controls_;
};

// What a form needs of the runtime that owns it.
class FormHost {
 public:
  virtual ~FormHost() = default;
  virtual platform::Nanos Now() const = 0;
  virtual void MarkDirty() = 0;
  virtual void FormShown(Form& form) = 0;
  virtual void FormHidden(Form& form) = 0;
  virtual void CloseRequested() = 0;  // the control box in a form's frame
};

}  // namespace forms
