// SPDX-License-Identifier: GPL-2.0-or-later
// Compositing one whole frame, against copying one frame of the same size: turning the
// planes into a picture should cost less than ten plain copies of it (BM_Composite against
// BM_CopyFrame in the same run).

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "machine/compositor.h"

namespace {

// A busy graphics plane: every pixel differs from its neighbours.
std::unique_ptr<machine::GraphicsPlane> BusyGraphics() {
  auto plane = std::make_unique<machine::GraphicsPlane>();
  for (int y = 0; y < machine::kPlaneHeight; ++y) {
    for (int x = 0; x < machine::kPlaneWidth; ++x) plane->Set(x, y, (x * 7 + y * 3 + x / 5) % 16);
  }
  return plane;
}

// Every cell in use: rows of kanji and kana, rows of ASCII, opaque and transparent.
machine::TextPlane FullText() {
  machine::TextPlane text;
  const char* wide = "\x89\xB7\x93\x78\x8C\x76\x82\xD2\x82\xE9\x82\xF1\x83\x73\x83\x8B";
  const char* narrow = "The quick brown fox 0123456789 jumps over the lazy dog ";
  for (int row = 0; row < machine::kTextRows; ++row) {
    const uint8_t bg = row % 3 == 0 ? machine::kTransparent : static_cast<uint8_t>(row % 16);
    for (int col = 0; col < machine::kTextCols;) {
      const int n = text.Put(col, row, row % 2 == 0 ? wide : narrow, (row + 9) % 16, bg);
      if (n == 0) break;
      col += n;
    }
  }
  return text;
}

void BM_Composite(benchmark::State& state) {
  const auto graphics = BusyGraphics();
  const machine::TextPlane text = FullText();
  auto frame = std::make_unique<machine::RgbFrame>();
  for (auto _ : state) {
    machine::Composite(*graphics, text, *frame);
    benchmark::DoNotOptimize(frame->bytes.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame->bytes.size()));
}
BENCHMARK(BM_Composite);

// The same graphics with an empty text plane: the share of the palette conversion alone.
void BM_CompositeGraphicsOnly(benchmark::State& state) {
  const auto graphics = BusyGraphics();
  const machine::TextPlane text;
  auto frame = std::make_unique<machine::RgbFrame>();
  for (auto _ : state) {
    machine::Composite(*graphics, text, *frame);
    benchmark::DoNotOptimize(frame->bytes.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CompositeGraphicsOnly);

void BM_CopyFrame(benchmark::State& state) {
  auto from = std::make_unique<machine::RgbFrame>();
  auto to = std::make_unique<machine::RgbFrame>();
  std::memset(from->bytes.data(), 0x5A, from->bytes.size());
  for (auto _ : state) {
    std::memcpy(to->bytes.data(), from->bytes.data(), to->bytes.size());
    benchmark::DoNotOptimize(to->bytes.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(to->bytes.size()));
}
BENCHMARK(BM_CopyFrame);

}  // namespace
