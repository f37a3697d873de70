// SPDX-License-Identifier: GPL-2.0-or-later
#include "forms/form.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "machine/graphics_plane.h"

namespace forms {

namespace {

// Holds the run-time state behind a form: which control has the focus, which option is selected
// and which timers run. Setters that alter what is seen report through Changed to the host's
// MarkDirty; nothing is drawn here. Hiding or disabling the focused control moves the focus on in
// tab order. A timer needs its form loaded, so Show starts the enabled ones and Unload stops them.
// The name built for an array element, such as Option3(1), is the key that lookups compare.
std::string ArrayName(const std::string& base, int index) {
  return index < 0 ? base : base + "(" + std::to_string(index) + ")";
}

}  // namespace

// ---- Control ------------------------------------------------------------------------

Control::Control(Form& owner, const ControlSpec& spec)
    : owner_(owner),
      kind_(spec.kind),
      base_name_(spec.name),
      index_(spec.index),
      name_(ArrayName(spec.name, spec.index)),
      top_(spec.top),
      left_(spec.left),
      height_(std::max(1, spec.height)),
      width_(std::max(1, spec.width)),
      caption_(spec.caption),
      text_(spec.text),
      cursor_(spec.text.size()),
      tab_index_(spec.tab_index),
      tab_stop_(spec.tab_stop),
      enabled_(spec.enabled),
      visible_(spec.visible),
      multi_line_(spec.multi_line),
      use_mnemonic_(spec.use_mnemonic),
      value_(spec.value),
      back_color_(machine::PaletteIndex(spec.back_color)),
      fore_color_(machine::PaletteIndex(spec.fore_color)),
      interval_(std::max<int64_t>(0, spec.interval)) {}

void Control::Changed() {
  owner_.Changed();
}

void Control::SetCaption(std::string_view sjis) {
  if (caption_ == sjis) return;
  caption_ = sjis;
  Changed();
}

// Equal text is not skipped as in SetCaption, because the call still moves the cursor to the end.
void Control::SetText(std::string_view sjis) {
  text_ = sjis;
  cursor_ = text_.size();
  Changed();
}

// Timers take their own branch: they have no look to redraw and cannot hold the focus, so neither
// Changed nor PassFocusOn is called for them.
void Control::SetEnabled(bool enabled) {
  if (kind_ == ControlKind::kTimer) {
    if (enabled == enabled_) return;  // enabling an enabled timer changes nothing
    enabled_ = enabled;
    if (enabled) {
      StartTimer();
    } else {
      running_ = false;
    }
    return;
  }
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Changed();
  PassFocusOn();
}

void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Changed();
  PassFocusOn();
}

// A control that can no longer take the focus (hidden or disabled while it had it) hands it
// to the next control in tab order, so the keyboard never stays on a control nobody sees.
void Control::PassFocusOn() {
  // NextInTabOrder lists only controls that can take the focus, so it cannot return this one. When
  // no other qualifies it returns null and the form is left without a focus.
  if (HasFocus() && !CanTakeFocus()) owner_.MoveFocus(owner_.NextInTabOrder(this, false));
}

void Control::SetValue(int value) {
  if (kind_ == ControlKind::kOptionButton && value == kValueSelected) {
    // Selecting goes through the form because the other option buttons must be cleared too.
    // Setting 0 takes the plain path below and clears just this button.
    owner_.SelectOption(*this);
    return;
  }
  if (value_ == value) return;
  value_ = value;
  Changed();
}

void Control::SetBackColor(int colour) {
  back_color_ = machine::PaletteIndex(colour);
  Changed();
}

void Control::SetForeColor(int colour) {
  fore_color_ = machine::PaletteIndex(colour);
  Changed();
}

void Control::SetInterval(int64_t ms) {
  interval_ = std::max<int64_t>(0, ms);
  if (kind_ == ControlKind::kTimer && enabled_) StartTimer();
}

void Control::StartTimer() {
  // Counts even when the conditions below refuse the start, so a handler that sets the interval to
  // 0 is noticed by FireTimer as well.
  ++timer_generation_;
  // On a form not yet loaded the timer stays enabled but not running; Show calls this again after
  // setting loaded_.
  running_ = enabled_ && interval_ > 0 && owner_.Loaded();
  if (running_) schedule_ = TimerSchedule(owner_.Host().Now(), interval_);
}

void Control::FireTimer(platform::Nanos now) {
  const uint64_t generation = timer_generation_;
  // The deadline moves on before the handler runs, so code called from on_timer that reads
  // TimerDeadline does not see the one being served.
  schedule_.SkipPast(now);
  if (on_timer) on_timer();
  // A slow handler may have let further deadlines pass: they are skipped, not burst.
  // A handler that restarted or stopped this timer keeps what it set.
  if (running_ && generation == timer_generation_) schedule_.SkipPast(owner_.Host().Now());
}

// Moves the deadline on without running on_timer; a stopped timer is left alone.
void Control::SkipMissedTicks(platform::Nanos now) {
  if (running_) schedule_.SkipPast(now);
}

void Control::SetFocus() {
  if (CanTakeFocus()) owner_.MoveFocus(this);
}

bool Control::HasFocus() const {
  return owner_.Focused() == this;
}

bool Control::CanTakeFocus() const {
  switch (kind_) {
    case ControlKind::kTextBox:
    case ControlKind::kCommandButton:
    case ControlKind::kCheckBox:
    case ControlKind::kOptionButton:
      return enabled_ && visible_;
    default:
      return false;
  }
}

std::vector<Property> Control::Properties() const {
  std::vector<Property> out;
  auto add = [&out](const char* name, std::variant<bool, int64_t, std::string> v) {
    out.push_back({name, std::move(v)});
  };
  // A timer reports just its two settings and returns early, since captions, colours and
  // visibility mean nothing for it.
  switch (kind_) {
    case ControlKind::kTimer:
      add("Enabled", enabled_);
      add("Interval", interval_);
      return out;
    case ControlKind::kTextBox:
      add("Text", text_);
      break;
    default:
      add("Caption", caption_);
      break;
  }
  if (kind_ == ControlKind::kCheckBox || kind_ == ControlKind::kOptionButton) {
    add("Value", static_cast<int64_t>(value_));
  }
  add("Visible", visible_);
  add("Enabled", enabled_);
  add("BackColor", static_cast<int64_t>(back_color_));
  add("ForeColor", static_cast<int64_t>(fore_color_));
  return out;
}

// ---- Form ---------------------------------------------------------------------------

Form::Form(FormHost& host, const FormSpec& spec)
    : host_(host),
      name_(spec.name),
      caption_(spec.caption),
      top_(spec.top),
      left_(spec.left),
      height_(std::max(2, spec.height)),
      width_(std::max(2, spec.width)),
      back_color_(machine::PaletteIndex(spec.back_color)),
      fore_color_(machine::PaletteIndex(spec.fore_color)),
      control_box_(spec.control_box) {}

forms::Control& Form::Add(const ControlSpec& spec) {
  assert(FindControl(ArrayName(spec.name, spec.index)) == nullptr && "control names are unique");
  controls_.push_back(std::make_unique<forms::Control>(*this, spec));
  forms::Control& c = *controls_.back();
  // The constructor copies the selected value without touching other buttons. When several specs
  // are selected, the last one added wins.
  if (c.kind_ == ControlKind::kOptionButton && c.value_ == kValueSelected) SelectOption(c);
  Changed();
  return c;
}

forms::Control* Form::FindControl(std::string_view name) {
  for (auto& c : controls_) {
    // The full name must match: "Option3" does not find "Option3(1)".
    if (c->Name() == name) return c.get();
  }
  return nullptr;
}

forms::Control* Form::FindControl(std::string_view base_name, int index) {
  return FindControl(ArrayName(std::string(base_name), index));
}

forms::Control& Form::Control(std::string_view name) {
  forms::Control* c = FindControl(name);
  if (c == nullptr) {
    std::fprintf(stderr, "ondokei: no control %.*s on form %s\n", static_cast<int>(name.size()),
                 name.data(), name_.c_str());
    std::abort();
  }
  return *c;
}

forms::Control& Form::Control(std::string_view base_name, int index) {
  return Control(ArrayName(std::string(base_name), index));
}

void Form::SetCaption(std::string_view sjis) {
  caption_ = sjis;
  Changed();
}

void Form::Changed() {
  host_.MarkDirty();
}

void Form::Show() {
  if (!loaded_) {
    // Set before the timers start, because StartTimer checks Loaded(), and before on_load, so that
    // a Show call inside the handler does not load the form again.
    loaded_ = true;
    // Timers enabled before the load (by their spec) start with it.
    for (auto& c : controls_) {
      if (c->kind_ == ControlKind::kTimer && !c->running_) c->StartTimer();
    }
    if (on_load) on_load();
    if (!loaded_) return;  // the load handler unloaded the form again
  }
  visible_ = true;
  host_.FormShown(*this);
  // A form shown again after Hide keeps its earlier focus if that control can still take it.
  if (focus_ == nullptr || !focus_->CanTakeFocus()) {
    if (forms::Control* first = NextInTabOrder(nullptr, false)) MoveFocus(first);
  }
  Changed();
}

void Form::Hide() {
  if (!visible_) return;
  visible_ = false;
  host_.FormHidden(*this);
  Changed();
}

void Form::Unload() {
  Hide();
  loaded_ = false;
  // Clears running_ but not enabled_, so the next Show starts these timers again with a full
  // interval.
  for (auto& c : controls_) c->running_ = false;
}

void Form::MoveFocus(forms::Control* to) {
  forms::Control* from = focus_;
  if (from == to) return;
  // Updated before either handler runs, so both see the new focus. If the lost-focus handler moves
  // the focus elsewhere, the test below skips the got-focus call for a control that no longer has
  // it.
  focus_ = to;
  Changed();
  if (from != nullptr && from->on_lost_focus) from->on_lost_focus();
  if (to != nullptr && focus_ == to && to->on_got_focus) to->on_got_focus();
}

forms::Control* Form::NextInTabOrder(const forms::Control* from, bool backwards) const {
  // Tab order: by tab index, then by place in the list.
  auto key = [this](const forms::Control* c) {
    const auto it = std::find_if(controls_.begin(), controls_.end(),
                                 [c](const auto& p) { return p.get() == c; });
    return std::make_tuple(c->tab_index_, it - controls_.begin());
  };
  std::vector<forms::Control*> order;
  for (const auto& c : controls_) {
    if (c->CanTakeFocus() && c->tab_stop_) order.push_back(c.get());
  }
  if (order.empty()) return nullptr;
  std::sort(order.begin(), order.end(),
            [&key](const auto* a, const auto* b) { return key(a) < key(b); });
  // Without a starting control the search begins at an end of the order: the first going forwards,
  // the last going backwards.
  if (from == nullptr) return backwards ? order.back() : order.front();
  // The start is compared by key rather than looked up in the list, so it may be a control just
  // hidden or disabled. With stops at 1, 3 and 5, going forwards from a disabled 4 gives 5, and
  // from 5 it wraps to 1.
  const auto from_key = key(from);
  if (backwards) {
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      if (key(*it) < from_key) return *it;
    }
    return order.back();
  }
  for (forms::Control* c : order) {
    if (key(c) > from_key) return c;
  }
  return order.front();
}

void Form::SelectOption(forms::Control& option) {
  for (auto& c : controls_) {
    if (c->kind_ != ControlKind::kOptionButton) continue;
    // Written directly, since SetValue would call back into this method. The group is the whole
    // form: frames do not divide it.
    c->value_ = (c.get() == &option) ? kValueSelected : 0;
  }
  Changed();
}

}  // namespace forms
