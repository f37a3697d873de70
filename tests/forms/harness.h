#pragma once
// A form runtime on the virtual clock, fed by a headless script.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "forms/form.h"
#include "forms/runtime.h"
#include "host/headless/headless_front_end.h"
#include "host/headless/script.h"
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

struct Harness {
  explicit Harness(std::string_view script = "") {
    auto parsed = host::ParseScript(script);
    EXPECT_TRUE(parsed.ok()) << parsed.status.error;
    front = std::make_unique<host::HeadlessFrontEnd>(std::move(parsed.commands), clock, nullptr);
    runtime = std::make_unique<forms::Runtime>(clock, *front, *graphics, text, console);
  }

  // A shown form of 20 x 10 cells at the top left.
  forms::Form& AddForm(std::string name = "F") {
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
  std::unique_ptr<host::HeadlessFrontEnd> front;
  std::unique_ptr<forms::Runtime> runtime;
};

}  // namespace forms_test
