// SPDX-License-Identifier: GPL-2.0-or-later
// What a frame costs from the planes to the window: compositing the frame after one
// reading (a few cells and a band of the gauge changed) against a plain copy of a frame,
// and presenting it in a window of 640 x 400 against one of 1920 x 1080, the real window
// code on SDL's offscreen video driver (everything but the display's own copy).

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "host/sdl/sdl_front_end.h"
#include "machine/compositor.h"

namespace {

// One reading changes the value's cells in text row 3 and a band of the gauge.
constexpr int kValueRow = 3;
constexpr int kValueColumn = 60;
constexpr int kGaugeLeft = 18;
constexpr int kGaugeRight = 24;
constexpr int kGaugeTop = 136;
constexpr int kGaugeBottom = 154;

void Read(machine::GraphicsPlane& graphics, machine::TextPlane& text, int reading) {
  text.Put(kValueColumn, kValueRow, reading % 2 == 0 ? "21" : "22", 8, 14);
  for (int y = kGaugeTop; y < kGaugeBottom; ++y) {
    for (int x = kGaugeLeft; x < kGaugeRight; ++x) graphics.Set(x, y, reading % 2 == 0 ? 15 : 12);
  }
  ++graphics.generation;
}

class NoWindow : public machine::FrontEnd {
 public:
  std::optional<machine::InputEvent> WaitEvent(platform::Nanos) override { return std::nullopt; }
  void Present(const machine::RgbFrame&) override {}
};

void BM_CompositeAfterReading(benchmark::State& state) {
  auto graphics = std::make_unique<machine::GraphicsPlane>();
  for (int y = 0; y < machine::kPlaneHeight; ++y) {
    for (int x = 0; x < machine::kPlaneWidth; ++x) graphics->Set(x, y, (x / 40 + y / 25) % 16);
  }
  machine::TextPlane text;
  for (int row = 0; row < machine::kTextRows; row += 2)
    text.Put(0, row, "ondokei 0123456789", 15, 1);
  machine::FramePresenter presenter;
  NoWindow window;
  presenter.Update(*graphics, text, window);
  int reading = 0;
  for (auto _ : state) {
    Read(*graphics, text, ++reading);
    benchmark::DoNotOptimize(presenter.Update(*graphics, text, window));
  }
}
BENCHMARK(BM_CompositeAfterReading);

// The window of the front end, the only one there is.
SDL_Window* OnlyWindow() {
  for (Uint32 id = 1; id < 4096; ++id) {
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  }
  return nullptr;
}

struct Window {
  platform::SteadyClock clock;
  std::unique_ptr<host::SdlFrontEnd> front_end;
  std::unique_ptr<machine::RgbFrame> frames[2];

  Window(int width, int height, std::string& error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    host::SdlOptions options;
    options.scale = 1;
    platform::Result<std::unique_ptr<host::SdlFrontEnd>> created =
        host::SdlFrontEnd::Create(clock, options);
    if (!created.ok()) {
      error = created.error();
      return;
    }
    front_end = std::move(*created);
    SDL_SetWindowSize(OnlyWindow(), width, height);
    front_end->WaitEvent(clock.Now());  // the resize
    // Two frames that differ where a reading changes the picture.
    for (auto& frame : frames) {
      frame = std::make_unique<machine::RgbFrame>();
      for (size_t b = 0; b < frame->bytes.size(); ++b)
        frame->bytes[b] = static_cast<uint8_t>(b * 7 / 3);
    }
    auto change = [this](int x1, int x2, int y1, int y2) {
      for (int y = y1; y < y2; ++y) {
        for (int x = x1; x < x2; ++x) frames[1]->bytes[(y * machine::kPlaneWidth + x) * 3] ^= 0x5A;
      }
    };
    change(kValueColumn * 8, kValueColumn * 8 + 16, kValueRow * 16, kValueRow * 16 + 16);
    change(kGaugeLeft, kGaugeRight, kGaugeTop, kGaugeBottom);
  }
  ~Window() { unsetenv("SDL_VIDEODRIVER"); }
};

// The two frames differ in the lines of one reading; each present shows the other.
void BM_PresentReading(benchmark::State& state) {
  std::string error;
  Window window(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), error);
  if (!window.front_end) {
    state.SkipWithError(error.c_str());
    return;
  }
  machine::ChangedRows changed;
  for (int y = kValueRow * 16; y < kValueRow * 16 + 16; ++y) changed.set(y);
  for (int y = kGaugeTop; y < kGaugeBottom; ++y) changed.set(y);
  window.front_end->Present(*window.frames[0]);
  int i = 0;
  for (auto _ : state) window.front_end->PresentChanged(*window.frames[++i % 2], changed);
}
BENCHMARK(BM_PresentReading)->Args({640, 400})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

void BM_PresentWhole(benchmark::State& state) {
  std::string error;
  Window window(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), error);
  if (!window.front_end) {
    state.SkipWithError(error.c_str());
    return;
  }
  // Every pixel changes.
  for (size_t b = 0; b < window.frames[1]->bytes.size(); ++b) {
    window.frames[1]->bytes[b] = static_cast<uint8_t>(~window.frames[0]->bytes[b]);
  }
  int i = 0;
  for (auto _ : state) window.front_end->Present(*window.frames[++i % 2]);
}
BENCHMARK(BM_PresentWhole)->Args({640, 400})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

}  // namespace
