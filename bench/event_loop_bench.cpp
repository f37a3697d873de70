// SPDX-License-Identifier: GPL-2.0-or-later
// The idle cost of the event loop on the virtual clock: one wake-up for a timer deadline
// whose handler changes nothing, so nothing is redrawn or presented.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "forms/form.h"
#include "forms/runtime.h"
#include "machine/front_end.h"
#include "machine/graphics_plane.h"
#include "machine/text_console.h"
#include "machine/text_plane.h"
#include "platform/clock.h"

namespace {

// Jumps to every deadline it is given and ends the run after `wake_ups` of them.
class IdleFrontEnd : public machine::FrontEnd {
 public:
  IdleFrontEnd(platform::VirtualClock& clock, int64_t wake_ups) : clock_(clock), left_(wake_ups) {}
  std::optional<machine::InputEvent> WaitEvent(platform::Nanos deadline) override {
    if (left_-- <= 0) {
      machine::InputEvent end;
      end.kind = machine::InputEvent::Kind::kEndOfInput;
      return end;
    }
    clock_.SleepUntil(deadline);
    return std::nullopt;
  }
  void Present(const machine::RgbFrame&) override {}

 private:
  platform::VirtualClock& clock_;
  int64_t left_;
};

// A form shaped like the main window: five buttons, labels, two text boxes, three timers.
void AddPanel(forms::Form& f, int64_t& ticks) {
  for (int i = 0; i < 5; ++i) {
    f.Add({.name = "B" + std::to_string(i),
           .kind = forms::ControlKind::kCommandButton,
           .top = 8 + 3 * i,
           .left = 2,
           .height = 3,
           .width = 11,
           .caption = "button"});
  }
  for (int i = 0; i < 6; ++i) {
    f.Add({.name = "L" + std::to_string(i),
           .kind = forms::ControlKind::kLabel,
           .top = i,
           .width = 15,
           .caption = "label"});
  }
  f.Add({.name = "Text1",
         .kind = forms::ControlKind::kTextBox,
         .top = 1,
         .left = 1,
         .height = 3,
         .width = 11});
  f.Add({.name = "Text2",
         .kind = forms::ControlKind::kTextBox,
         .multi_line = true,
         .top = 5,
         .height = 6,
         .width = 15,
         .visible = false});
  f.Add({.name = "Timer1", .kind = forms::ControlKind::kTimer, .interval = 200}).on_timer =
      [&ticks] { ++ticks; };
  f.Add({.name = "Timer2", .kind = forms::ControlKind::kTimer});
  f.Add({.name = "Timer3", .kind = forms::ControlKind::kTimer});
}

void BM_IdleWakeUp(benchmark::State& state) {
  platform::VirtualClock clock;
  auto graphics = std::make_unique<machine::GraphicsPlane>();
  machine::TextPlane text;
  machine::TextConsole console;
  int64_t ticks = 0;
  int64_t wake_ups = 0;
  for (auto _ : state) {
    state.PauseTiming();
    IdleFrontEnd front(clock, 1000);
    forms::Runtime runtime(clock, front, *graphics, text, console);
    forms::Form& f =
        runtime.AddForm({.name = "Pirun", .top = 0, .left = 63, .height = 25, .width = 17});
    AddPanel(f, ticks);
    f.Show();
    runtime.Redraw();
    state.ResumeTiming();
    runtime.Run();
    wake_ups += static_cast<int64_t>(runtime.WakeUps());
  }
  state.SetItemsProcessed(wake_ups);
  state.counters["ticks_per_wake"] =
      benchmark::Counter(static_cast<double>(ticks) / static_cast<double>(wake_ups));
}
BENCHMARK(BM_IdleWakeUp);

}  // namespace
