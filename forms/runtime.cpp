// SPDX-License-Identifier: GPL-2.0-or-later
#include "forms/runtime.h"

#include <algorithm>
#include <cassert>
#include <tuple>

#include "forms/form_draw.h"
#include "forms/modal_boxes.h"

namespace forms {

using machine::InputEvent;
using platform::Nanos;

// Keeps the forms and the open modal boxes, feeds them input and timer ticks, and composes them
// over the console into the text plane. Loop is the centre: it fires due timers, redraws, sleeps
// until input or the next deadline, then hands the event to Dispatch. A modal box calls the same
// Loop again from inside a handler, so loops nest, and modals_ decides at each level who gets
// input and which timers count. Clearing running_ unwinds them all. forms_ owns the forms, while
// z_order_ and modals_ only point at them and at boxes owned by their callers.
Runtime::Runtime(platform::Clock& clock, machine::FrontEnd& front_end,
                 machine::GraphicsPlane& graphics, machine::TextPlane& text,
                 machine::TextConsole& console)
    : clock_(clock), front_end_(front_end), graphics_(graphics), text_(text), console_(console) {}

Runtime::~Runtime() = default;

Form& Runtime::AddForm(const FormSpec& spec) {
  assert(FindForm(spec.name) == nullptr && "form names are unique");
  forms_.push_back(std::make_unique<Form>(*this, spec));
  return *forms_.back();
}

Form& Runtime::AddForm(const FormLayout& layout) {
  Form& form = AddForm(layout.form);
  for (const ControlSpec& spec : layout.controls) form.Add(spec);
  return form;
}

Form* Runtime::FindForm(std::string_view name) {
  for (auto& f : forms_) {
    if (f->Name() == name) return f.get();
  }
  return nullptr;
}

Form& Runtime::GetForm(std::string_view name) {
  Form* f = FindForm(name);
  assert(f != nullptr && "no such form");
  return *f;
}

void Runtime::FormShown(Form& form) {
  const bool registered = std::any_of(forms_.begin(), forms_.end(),
                                      [&form](const auto& f) { return f.get() == &form; });
  if (!registered) return;  // a modal box: drawn from the box stack
  // Erasing first keeps one entry per form, so showing a form that is already shown raises it to
  // the top.
  std::erase(z_order_, &form);
  z_order_.push_back(&form);
  dirty_ = true;
}

void Runtime::FormHidden(Form& form) {
  std::erase(z_order_, &form);
  dirty_ = true;
}

void Runtime::CloseRequested() {
  if (on_close_request) {
    on_close_request();
  } else {
    Quit();
  }
}

bool Runtime::AnyFormLoaded() const {
  return std::any_of(forms_.begin(), forms_.end(), [](const auto& f) { return f->Loaded(); });
}

void Runtime::Run() {
  Loop([this] { return !AnyFormLoaded(); });
  // The loop may have ended because no form is loaded. Clearing the flag makes Running() false
  // then too, and later box calls return at once.
  running_ = false;
}

void Runtime::Loop(const std::function<bool()>& done) {
  while (running_ && !done()) {
    FireDueTimers();
    // A timer handler may have quit or closed the box. Without this second test the loop would go
    // to sleep with nothing left to wait for.
    if (!running_ || done()) break;
    if (host_deadline && on_host_deadline && host_deadline() <= clock_.Now()) on_host_deadline();
    Redraw();
    // Asked again rather than reused, because on_host_deadline or a timer handler may have moved
    // the deadline.
    const Nanos host = host_deadline ? host_deadline() : machine::kNoDeadline;
    const std::optional<InputEvent> ev = front_end_.WaitEvent(std::min(NextTimerDeadline(), host));
    ++wake_ups_;
    if (ev) Dispatch(*ev);
  }
  // The handler that ended the loop may have changed the screen, and the loop leaves without
  // reaching the Redraw in its body.
  Redraw();
}

// Under a box only the timers that tick behind boxes count: the others' ticks are lost.
bool Runtime::TimerDue(const Control& c) const {
  return c.running_ && (modals_.empty() || c.ticks_behind_boxes_);
}

// Must use the same TimerDue test as FireDueTimers. A timer held back by a box keeps its past
// deadline, and counting it here would end every wait at once.
Nanos Runtime::NextTimerDeadline() const {
  Nanos next = machine::kNoDeadline;
  for (const auto& f : forms_) {
    for (const auto& c : f->Controls()) {
      if (TimerDue(*c)) next = std::min(next, c->TimerDeadline());
    }
  }
  return next;
}

void Runtime::FireDueTimers() {
  const Nanos now = clock_.Now();
  // Earliest deadline first; equal deadlines in the order of the forms and their lists.
  std::vector<std::tuple<Nanos, size_t, size_t, Control*>> due;
  for (size_t fi = 0; fi < forms_.size(); ++fi) {
    const auto& controls = forms_[fi]->Controls();
    for (size_t ci = 0; ci < controls.size(); ++ci) {
      Control* c = controls[ci].get();
      if (TimerDue(*c) && c->TimerDeadline() <= now)
        due.emplace_back(c->TimerDeadline(), fi, ci, c);
    }
  }
  // Tuples compare by deadline, then form index, then control index; that index pair is unique, so
  // the pointers never decide. Deadlines 100 (form 0, control 2), 100 (form 0, control 1) and 90
  // (form 1, control 0) fire as 90, then control 1, then control 2.
  std::sort(due.begin(), due.end());
  for (const auto& entry : due) {
    Control* c = std::get<3>(entry);
    if (!running_) return;
    // An earlier handler may have stopped or restarted this timer, or opened a box.
    if (!TimerDue(*c) || c->TimerDeadline() > now) continue;
    // Reads the clock anew, since earlier handlers in this pass may have taken time or run a whole
    // modal box.
    c->FireTimer(clock_.Now());
  }
}

Form* Runtime::InputForm() {
  if (!modals_.empty()) return modals_.back()->form.get();
  return z_order_.empty() ? nullptr : z_order_.back();
}

Form* Runtime::FormAt(int col, int row) {
  auto inside = [col, row](const Form& f) {
    // The right and bottom edges are exclusive: a form at column 10 with width 5 covers columns 10
    // to 14.
    return col >= f.Left() && col < f.Left() + f.Width() && row >= f.Top() &&
           row < f.Top() + f.Height();
  };
  if (!modals_.empty()) {
    Form* box = modals_.back()->form.get();
    return inside(*box) ? box : nullptr;  // a click beside a modal box goes nowhere
  }
  for (auto it = z_order_.rbegin(); it != z_order_.rend(); ++it) {
    if (inside(**it)) return *it;
  }
  return nullptr;
}

void Runtime::Dispatch(const InputEvent& ev) {
  using Kind = InputEvent::Kind;
  switch (ev.kind) {
    case Kind::kKey:
      if (on_key && on_key(ev)) break;
      if (Form* f = InputForm()) f->HandleKey(ev);
      break;
    case Kind::kText:
      if (Form* f = InputForm()) f->HandleText(ev.text);
      break;
    case Kind::kMouseDown:
      if (Form* f = FormAt(ev.col, ev.row)) f->HandleMouseDown(ev.col, ev.row);
      break;
    case Kind::kCloseRequest:
      CloseRequested();
      break;
    case Kind::kTerminate:
      // The owner may clean up first; the run ends whatever it does.
      if (on_host_event) on_host_event(ev);
      Quit();
      break;
    case Kind::kEndOfInput:
      Quit();
      break;
    case Kind::kDropFile:
      Redraw();
      if (on_host_event) on_host_event(ev);
      break;
    case Kind::kDismissMessage:
      if (on_host_event) on_host_event(ev);
      break;
  }
}

FoundControl Runtime::FindControl(std::string_view form_name, std::string_view name, int index) {
  using Miss = FoundControl::Miss;
  // These two names always mean the topmost box, never a form. With a message box open over an
  // input box, "InputBox" gives kNoBox.
  if (form_name == "MsgBox" || form_name == "InputBox") {
    const ModalBox* box = modals_.empty() ? nullptr : modals_.back();
    if (box == nullptr || box->is_input_box != (form_name == "InputBox"))
      return {nullptr, Miss::kNoBox};
    // Buttons have no index, so a lookup with an index of 0 or more ends as kNoButton.
    Control* button = index < 0 ? box->Button(name) : nullptr;
    return button != nullptr ? FoundControl{button, Miss::kNone}
                             : FoundControl{nullptr, Miss::kNoButton};
  }
  Form* form = FindForm(form_name);
  if (form == nullptr) return {nullptr, Miss::kNoForm};
  Control* c = form->FindControl(name, index);
  return c != nullptr ? FoundControl{c, Miss::kNone} : FoundControl{nullptr, Miss::kNoControl};
}

void Runtime::Click(Control& c) {
  Form& form = c.Owner();
  if (!modals_.empty() && &form == modals_.back()->form.get()) {
    form.ClickControl(c);
    return;
  }
  // Where a mouse click could not reach the control, the click does nothing.
  if (!modals_.empty() || !form.Visible() || !c.Visible() || !c.Enabled()) return;
  if (c.CanTakeFocus()) {
    form.ClickControl(c);
  } else if (c.on_click) {
    c.on_click();
  }
}

MsgBoxResult Runtime::MsgBox(std::string_view text, MsgBoxButtons buttons, std::string_view title) {
  // After Quit, RunModal would still draw the box once through the last Redraw of Loop.
  if (!running_) return MsgBoxResult::kNone;
  auto box = MakeMessageBox(*this, text, buttons, title);
  return RunModal(*box);
}

std::string Runtime::InputBox(std::string_view prompt, std::string_view title) {
  if (!running_) return {};
  auto box = MakeInputBox(*this, prompt, title);
  RunModal(*box);
  return box->closed ? box->typed : std::string();
}

std::optional<std::string> Runtime::InputBoxUnlessCancelled(std::string_view prompt,
                                                            std::string_view title) {
  if (!running_) return std::nullopt;
  auto box = MakeInputBox(*this, prompt, title);
  // Decided by the button, not the text, so OK on an empty field returns an empty string and not
  // nullopt.
  if (RunModal(*box) != MsgBoxResult::kOk) return std::nullopt;
  return box->typed;
}

MsgBoxResult Runtime::RunModal(ModalBox& box) {
  modals_.push_back(&box);
  box.form->Show();
  // FormShown returns early for a box, before it marks anything dirty.
  dirty_ = true;
  Loop([&box] { return box.closed; });
  // Boxes opened by handlers inside the loop have popped themselves by now, so this one is on top
  // again.
  assert(modals_.back() == &box);
  modals_.pop_back();
  // The ticks that fell due while the box was open are lost, but for the timers that
  // tick behind boxes.
  const Nanos now = clock_.Now();
  // Done before control returns to the outer loop, which would otherwise find these deadlines past
  // and fire them once no box is open.
  for (auto& f : forms_) {
    for (auto& c : f->controls_) {
      if (!c->ticks_behind_boxes_) c->SkipMissedTicks(now);
    }
  }
  dirty_ = true;
  Redraw();
  return box.closed ? box.result : MsgBoxResult::kNone;
}

std::optional<OpenBoxInfo> Runtime::OpenBox() const {
  if (modals_.empty()) return std::nullopt;
  const ModalBox& box = *modals_.back();
  return OpenBoxInfo{box.is_input_box, box.text, box.title};
}

void Runtime::Redraw() {
  // The last test catches a text plane changed by someone else since the last draw.
  if (dirty_ || console_.Generation() != console_generation_ ||
      text_.generation != drawn_generation_) {
    machine::TextPlane fresh;
    console_.Draw(fresh);
    for (Form* f : z_order_) DrawForm(*f, fresh);
    for (ModalBox* b : modals_) DrawForm(*b->form, fresh);
    // The generation rises only when a cell really differs, so a redraw with the same outcome does
    // not count as a change.
    if (fresh.cells != text_.cells) {
      text_.cells = fresh.cells;
      ++text_.generation;
    }
    dirty_ = false;
    console_generation_ = console_.Generation();
    // Taken after the increment above, or the next call would mistake this draw for an outside
    // change.
    drawn_generation_ = text_.generation;
  }
  // Outside the block above, because the graphics plane can change while the text stays the same.
  if (front_end_.WantsEveryFrame()) presenter_.Update(graphics_, text_, front_end_);
}

const machine::RgbFrame& Runtime::CurrentFrame() {
  Redraw();
  // Updates whatever WantsEveryFrame says, so a front end that Redraw skips still gets a current
  // frame here.
  presenter_.Update(graphics_, text_, front_end_);
  return presenter_.frame();
}

}  // namespace forms
