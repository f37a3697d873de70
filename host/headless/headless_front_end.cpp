#include "host/headless/headless_front_end.h"

#include <utility>

namespace host {

HeadlessFrontEnd::HeadlessFrontEnd(std::vector<ScriptCommand> commands, platform::Clock& clock,
                                   std::FILE* messages)
    : commands_(std::move(commands)), clock_(clock), messages_(messages) {}

std::optional<machine::InputEvent> HeadlessFrontEnd::WaitEvent(platform::Nanos deadline) {
  for (;;) {
    if (target_) {
      if (deadline <= *target_) {
        clock_.SleepUntil(deadline);
        return std::nullopt;
      }
      clock_.SleepUntil(*target_);
      target_.reset();
    }
    machine::InputEvent ev;
    if (!error_.empty() || next_ >= commands_.size()) {
      ev.kind = machine::InputEvent::Kind::kEndOfInput;
      return ev;
    }
    const ScriptCommand& cmd = commands_[next_++];
    ev.line = cmd.line;
    switch (cmd.kind) {
      case ScriptCommand::Kind::kWait:
        // A handler may have moved the clock past the target already (a slow serial read).
        target_ = clock_.Now() + cmd.millis * platform::kNanosPerMilli;
        continue;
      case ScriptCommand::Kind::kClick:
        ev.kind = machine::InputEvent::Kind::kScriptClick;
        ev.text = cmd.text;
        return ev;
      case ScriptCommand::Kind::kKey:
        ev = cmd.key;
        ev.line = cmd.line;
        return ev;
      case ScriptCommand::Kind::kType:
        ev.kind = machine::InputEvent::Kind::kText;
        ev.text = cmd.text;
        return ev;
      case ScriptCommand::Kind::kScreenshot:
        ev.kind = machine::InputEvent::Kind::kScriptScreenshot;
        ev.text = cmd.text;
        return ev;
      case ScriptCommand::Kind::kState:
        ev.kind = machine::InputEvent::Kind::kScriptState;
        ev.text = cmd.text;
        return ev;
      case ScriptCommand::Kind::kDrop:
        ev.kind = machine::InputEvent::Kind::kDropFile;
        ev.text = cmd.text;
        return ev;
    }
  }
}

void HeadlessFrontEnd::Present(const machine::RgbFrame& frame) {
  if (!frame_) frame_ = std::make_unique<machine::RgbFrame>();
  *frame_ = frame;
  ++present_count_;
}

void HeadlessFrontEnd::ScriptError(int line, const std::string& message) {
  if (!error_.empty()) return;  // the first error stops the run; later ones add nothing
  error_ = "line " + std::to_string(line) + ": " + message;
  target_.reset();
  if (messages_ != nullptr) std::fprintf(messages_, "ondokei: script %s\n", error_.c_str());
}

}  // namespace host
