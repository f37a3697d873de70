// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/headless/headless_front_end.h"

#include <string_view>
#include <utility>

#include "forms/form.h"

namespace host {

namespace {

// "Option3(1)" is element 1 of the control array Option3; the index is written as the
// forms write it (digits, no leading zero), so anything else names no element.
struct ControlName {
  std::string_view name;
  int index = -1;
};

ControlName SplitIndex(std::string_view control) {
  const size_t open = control.find('(');
  if (open == std::string_view::npos || open == 0 || control.back() != ')') return {control};
  const std::string_view digits = control.substr(open + 1, control.size() - open - 2);
  if (digits.empty() || digits.size() > 6 || (digits.size() > 1 && digits[0] == '0')) {
    return {control};
  }
  int index = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return {control};
    index = index * 10 + (c - '0');
  }
  return {control.substr(0, open), index};
}

}  // namespace

HeadlessFrontEnd::HeadlessFrontEnd(std::vector<ScriptCommand> commands, platform::Clock& clock,
                                   forms::ControlFinder& controls, machine::HostRequests& requests,
                                   Frames frames, std::FILE* messages)
    : commands_(std::move(commands)),
      clock_(clock),
      messages_(messages),
      controls_(controls),
      requests_(requests),
      every_frame_(frames == Frames::kEvery) {}

std::optional<machine::InputEvent> HeadlessFrontEnd::WaitEvent(platform::Nanos deadline) {
  for (;;) {
    // The state changes only while the loop runs, between two calls: asked once a call.
    if (until_ != nullptr && UntilHolds()) {
      until_ = nullptr;
      target_.reset();
    }
    if (target_) {
      if (deadline <= *target_) {
        clock_.SleepUntil(deadline);
        return std::nullopt;
      }
      clock_.SleepUntil(*target_);
      target_.reset();
      if (until_ != nullptr) {
        // Asked at the start of this call, after the loop's last turn: still what it was.
        Fail(until_->line, ConditionText(*until_) + " did not hold within " +
                               std::to_string(until_->millis) + " ms (" + until_->text + " was " +
                               NumberText(last_seen_.value_or(0)) + ")");
        continue;
      }
    }
    machine::InputEvent ev;
    if (!error_.empty() || next_ >= commands_.size()) {
      ev.kind = machine::InputEvent::Kind::kEndOfInput;
      return ev;
    }
    // A click's handler may open a box whose own loop comes back here for the next
    // commands: the command is taken before it is carried out.
    const ScriptCommand& cmd = commands_[next_++];
    switch (cmd.kind) {
      case ScriptCommand::Kind::kWait:
        // A handler may have moved the clock past the target already (a slow serial read).
        target_ = clock_.Now() + cmd.millis * platform::kNanosPerMilli;
        continue;
      case ScriptCommand::Kind::kUntil:
        target_ = clock_.Now() + cmd.millis * platform::kNanosPerMilli;
        until_ = &cmd;
        last_seen_.reset();
        continue;
      case ScriptCommand::Kind::kClick:
        Click(cmd);
        if (!error_.empty()) continue;
        return std::nullopt;
      case ScriptCommand::Kind::kKey:
        return cmd.key;
      case ScriptCommand::Kind::kType:
        ev.kind = machine::InputEvent::Kind::kText;
        ev.text = cmd.text;
        return ev;
      case ScriptCommand::Kind::kScreenshot:
        Check(cmd.line, requests_.WriteScreenshot(cmd.text));
        continue;
      case ScriptCommand::Kind::kState:
        Check(cmd.line, requests_.WriteState(cmd.text));
        continue;
      case ScriptCommand::Kind::kDrop:
        requests_.Drop(cmd.text);
        return std::nullopt;
    }
  }
}

void HeadlessFrontEnd::Click(const ScriptCommand& command) {
  const std::string& path = command.text;  // FORM.CONTROL
  const size_t dot = path.find('.');
  if (dot == std::string::npos) {
    Fail(command.line, "click needs FORM.CONTROL, not " + path);
    return;
  }
  const std::string_view form(path.data(), dot);
  const std::string_view control = std::string_view(path).substr(dot + 1);
  const ControlName name = SplitIndex(control);
  const forms::FoundControl found = controls_.FindControl(form, name.name, name.index);
  using Miss = forms::FoundControl::Miss;
  switch (found.miss) {
    case Miss::kNone:
      break;
    case Miss::kNoForm:
      Fail(command.line, "no form " + std::string(form));
      return;
    case Miss::kNoBox:
      Fail(command.line, "no " + std::string(form == "MsgBox" ? "message" : "input") +
                             " box is open for " + path);
      return;
    case Miss::kNoButton:
      Fail(command.line, "the open box has no button " + std::string(control));
      return;
    case Miss::kNoControl:
      Fail(command.line, "no control " + path);
      return;
  }
  // A timer has no place on the screen to click.
  if (found.control->Kind() == forms::ControlKind::kTimer) {
    Fail(command.line, "no control " + path);
    return;
  }
  controls_.Click(*found.control);
}

bool HeadlessFrontEnd::UntilHolds() {
  last_seen_ = requests_.StateNumber(until_->text);
  if (!last_seen_) {
    Fail(until_->line, "the state has no number " + until_->text);
    return false;
  }
  return Compare(*last_seen_, until_->comparison, until_->value);
}

void HeadlessFrontEnd::Present(const machine::RgbFrame& frame) {
  if (!frame_) frame_ = std::make_unique<machine::RgbFrame>();
  *frame_ = frame;
  ++present_count_;
}

void HeadlessFrontEnd::Check(int line, const platform::Status& status) {
  if (!status.ok()) Fail(line, status.error);
}

void HeadlessFrontEnd::Fail(int line, const std::string& message) {
  if (!error_.empty()) return;  // the first error stops the run; later ones add nothing
  error_ = "line " + std::to_string(line) + ": " + message;
  target_.reset();
  until_ = nullptr;
  if (messages_ != nullptr) std::fprintf(messages_, "ondokei: script %s\n", error_.c_str());
}

}  // namespace host
