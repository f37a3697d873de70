// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The headless front end: input from a parsed script, frames kept in memory. On a virtual
// clock waiting costs no real time; on the real clock (--real-clock) `wait MS` takes MS of
// real time, so that timing faults of a real device show as they would in the window. The
// script's words end here: the program below sees keys, text and clicks on its controls.
//
// WaitEvent(deadline) takes the script's next command:
//   - `wait MS` sets a target of now + MS. While a target is pending, every deadline at or
//     before it is answered with nothing, the clock set to that deadline, so the loop runs
//     each timer that falls due; once no deadline comes before the target, the clock is
//     set to the target and the next command is taken, in the same call.
//   - `until KEY OP VALUE within MS` waits as `wait MS` does, but asks HostRequests for the
//     state's number KEY at each call: as soon as it compares as asked, the next command is
//     taken at once. Reaching the target first is a script error that names the line, the
//     condition and the number last seen, as is a KEY with no number.
//   - `key` and `type` come back as their input events.
//   - `click FORM.CONTROL` finds the control through the ControlFinder and clicks it there,
//     as the mouse would; `drop` goes to HostRequests::Drop. Both then return nothing, so
//     the loop runs what falls due before the next command.
//   - `state` and `screenshot` go to HostRequests, and the next command is taken in the
//     same call.
//   - A command that cannot be carried out (an unknown control, a file that cannot be
//     written) is a script error: the message names the line, and the run ends.
//   - After the last command (or a script error) every call returns kEndOfInput.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/control_finder.h"
#include "host/headless/script.h"
#include "machine/front_end.h"
#include "platform/clock.h"

namespace host {

class HeadlessFrontEnd : public machine::FrontEnd {
 public:
  // With frames on demand, frames are composited only for screenshots: a long run then
  // costs only the program's own work.
  enum class Frames { kEvery, kOnDemand };

  // `click` finds and clicks its controls through `controls` (the form runtime's), and
  // `state`, `screenshot` and `drop` are carried out by `requests` (the program); both are
  // used from the first WaitEvent on, and outlive this. `messages` receives the script
  // error message (nullptr: kept only in Error()).
  HeadlessFrontEnd(std::vector<ScriptCommand> commands, platform::Clock& clock,
                   forms::ControlFinder& controls, machine::HostRequests& requests,
                   Frames frames = Frames::kEvery, std::FILE* messages = stderr);

  std::optional<machine::InputEvent> WaitEvent(platform::Nanos deadline) override;
  void Present(const machine::RgbFrame& frame) override;
  bool WantsEveryFrame() const override { return every_frame_; }

  // The last frame presented, or nothing before the first.
  const machine::RgbFrame* LastFrame() const { return frame_.get(); }
  int PresentCount() const { return present_count_; }
  // "line 4: no control Pirun.Stat", or empty.
  const std::string& Error() const { return error_; }
  // 0 while no script error happened, 1 after one.
  int ExitCode() const { return error_.empty() ? 0 : 1; }
  bool Finished() const { return next_ >= commands_.size() && !target_; }

 private:
  void Click(const ScriptCommand& command);
  // Stops the run at `line` with `message`; the first error wins.
  void Fail(int line, const std::string& message);
  void Check(int line, const platform::Status& status);

  std::vector<ScriptCommand> commands_;
  size_t next_ = 0;
  // Whether the pending `until` holds, and fails the run when the state has no such number.
  bool UntilHolds();

  std::optional<platform::Nanos> target_;  // the end of the pending `wait` or `until`
  const ScriptCommand* until_ = nullptr;   // the pending `until`, or none
  std::optional<double> last_seen_;        // the pending `until`'s number when last asked
  platform::Clock& clock_;
  std::FILE* messages_;
  forms::ControlFinder& controls_;
  machine::HostRequests& requests_;
  std::string error_;
  std::unique_ptr<machine::RgbFrame> frame_;  // 768 KB: kept off the stack
  int present_count_ = 0;
  bool every_frame_;
};

}  // namespace host
