// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A form runtime on the virtual clock, fed by a headless script whose clicks reach the
// runtime's controls and whose `state`, `screenshot` and `drop` lines go to `requests`.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form.h"
#include "forms/runtime.h"
#include "host/headless/headless_front_end.h"
#include "host/headless/script.h"
#include "machine/front_end.h"
#include "machine/graphics_plane.h"
#include "machine/sjis.h"
#include "machine/text_console.h"
#include "machine/text_plane.h"
#include "platform/clock.h"

namespace forms_test {

inline std::string S(std::string_view utf8) {
  return machine::Utf8ToSjis(utf8);
}

inline constexpr platform::Nanos kMs = platform::kNanosPerMilli;

// The host's side of a script's `state`, `screenshot` and `drop`: each is logged as
// "state NAME", and `answer` (when set) decides how it ends.
struct Requests : machine::HostRequests {
  platform::Status WriteState(const std::string& name) override { return Take("state " + name); }
  platform::Status WriteScreenshot(const std::string& name) override {
    return Take("screenshot " + name);
  }
  void Drop(const std::string& path) override { (void)Take("drop " + path); }
  void Resume(const std::string& path) override { (void)Take("resume " + path); }
  // The forms' tests ask no state of the host.
  std::optional<double> StateNumber(const std::string&) override { return std::nullopt; }
  platform::Status Take(const std::string& request) {
    log.push_back(request);
    return answer ? answer(request) : platform::Status::Ok();
  }
  std::vector<std::string> log;
  std::function<platform::Status(const std::string& request)> answer;
};

struct Harness : forms::ControlFinder {
  explicit Harness(std::string_view script = "") {
    auto parsed = host::ParseScript(script);
    EXPECT_TRUE(parsed.ok()) << parsed.error();
    front = std::make_unique<host::HeadlessFrontEnd>(
        parsed.ok() ? std::move(*parsed) : std::vector<host::ScriptCommand>{}, clock, *this,
        requests, host::HeadlessFrontEnd::Frames::kEvery, nullptr);
    runtime = std::make_unique<forms::Runtime>(clock, *front, *graphics, text, console);
  }

  // The runtime's controls, which the front end clicks.
  forms::FoundControl FindControl(std::string_view form, std::string_view name,
                                  int index) override {
    return runtime->FindControl(form, name, index);
  }
  void Click(forms::Control& control) override { runtime->Click(control); }

  // Runs the event loop; returns the script's exit code: 0, or 1 after a script error.
  int Run() {
    runtime->Run();
    return front->ExitCode();
  }

  // A shown form of 20 x 10 cells at the top left.
  forms::Form& AddForm(const std::string& name = "F") {
    return runtime->AddForm(
        {.name = name, .caption = name, .top = 0, .left = 0, .height = 10, .width = 20});
  }

  // The text of one row of the plane, cells [col, col + n), as Shift-JIS bytes.
  std::string Row(int row, int col = 0, int n = machine::kTextCols) const {
    std::string out;
    for (int c = col; c < col + n; ++c) out += static_cast<char>(text.At(c, row).byte);
    return out;
  }

  platform::VirtualClock clock;
  std::unique_ptr<machine::GraphicsPlane> graphics = std::make_unique<machine::GraphicsPlane>();
  machine::TextPlane text;
  machine::TextConsole console;
  Requests requests;
  std::unique_ptr<host::HeadlessFrontEnd> front;
  std::unique_ptr<forms::Runtime> runtime;
};

}  // namespace forms_test
