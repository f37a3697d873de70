// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/compositor.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ONDOKEI_HAVE_X86_KERNELS 1
#endif

#include "machine/font.h"

namespace machine {

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kRowBytes = kPlaneWidth * 3;
// The scan lines of one text row, at the bottom of a set of lines.
constexpr ChangedRows kCellLines((uint64_t{1} << kCellHeight) - 1);

static_assert(std::endian::native == std::endian::little, "the pixel tables assume it");
static_assert(kCellWidth == 8, "a cell's scan line is handled as one 64-bit word");

// The work is done one scan line at a time, in two steps. First the line is put together
// in palette indices: the graphics, then each text column over them as one 64-bit word of
// eight indices. Then the whole line goes through the palette into RGB.

// --- Step 1: palette indices ---------------------------------------------------------------

// Per glyph byte (bit 7 the leftmost pixel), the byte mask of its set pixels in memory
// order.
struct InkMasks {
  uint64_t mask[256];

  InkMasks() {
    for (int bits = 0; bits < 256; ++bits) {
      uint8_t bytes[8] = {};
      for (int x = 0; x < 8; ++x) bytes[x] = (bits & (0x80 >> x)) != 0 ? 0xFF : 0;
      std::memcpy(&mask[bits], bytes, 8);
    }
  }
};

constexpr uint64_t Repeat(uint8_t index) {
  return 0x0101010101010101ull * index;
}

// What the cells of one text row draw, worked out before any pixel is touched: for each
// column its glyph byte on each scan line and its colours as eight repeated indices, and
// the list of columns that draw anything at all. A full-width character gives its lead
// column the left half of its glyph and its trail column the right half, both in the
// lead's colours.
struct RowLayout {
  uint8_t bits[kCellHeight][kTextCols];
  uint64_t fg[kTextCols];
  uint64_t bg[kTextCols];
  uint64_t opaque[kTextCols];  // all ones for an opaque cell, else zero
  uint8_t active[kTextCols];
  int active_count;
};

void LayOutRow(const TextPlane& text, int row, RowLayout& layout) {
  layout.active_count = 0;
  auto activate = [&layout](int col, const TextCell& cell) {
    layout.fg[col] = Repeat(PaletteIndex(cell.fg));
    layout.opaque[col] = cell.bg != kTransparent ? ~uint64_t{0} : 0;
    layout.bg[col] = Repeat(PaletteIndex(cell.bg));
    layout.active[layout.active_count++] = static_cast<uint8_t>(col);
  };
  for (int col = 0; col < kTextCols; ++col) {
    const TextCell& cell = text.At(col, row);
    if (cell.byte != 0 && cell.part == CellPart::kLead && col + 1 < kTextCols &&
        text.At(col + 1, row).part == CellPart::kTrail) {
      const uint16_t* glyph = FullWidthGlyph(cell.byte, text.At(col + 1, row).byte);
      for (int r = 0; r < kCellHeight; ++r) {
        layout.bits[r][col] = static_cast<uint8_t>(glyph[r] >> 8);
        layout.bits[r][col + 1] = static_cast<uint8_t>(glyph[r]);
      }
      activate(col, cell);
      activate(col + 1, cell);
      ++col;
      continue;
    }
    // A single-byte character, an empty cell, or half of a pair whose other half is
    // missing (the font has no glyph for a lone byte of the two-byte range: the empty box).
    if (cell.byte == 0 && cell.bg == kTransparent) continue;
    const uint8_t* half = cell.byte == 0 ? nullptr : HalfWidthGlyph(cell.byte);
    for (int r = 0; r < kCellHeight; ++r) layout.bits[r][col] = half == nullptr ? 0 : half[r];
    activate(col, cell);
  }
}

// Scan line `r` of the text row over the graphics line already in `line` (read from
// `graphics`, the same line in the plane): an opaque cell replaces its eight indices, a
// transparent one sets its ink only. Branch-free, as opaque and transparent cells mix.
void OverlayText(const RowLayout& layout, const InkMasks& ink, int r, const uint8_t* graphics,
                 uint8_t* line) {
  const uint8_t* bits_of = layout.bits[r];
  for (int i = 0; i < layout.active_count; ++i) {
    const int col = layout.active[i];
    uint64_t under;
    std::memcpy(&under, graphics + col * kCellWidth, 8);
    const uint64_t mask = ink.mask[bits_of[col]];
    const uint64_t opaque = layout.opaque[col];
    const uint64_t base = (layout.bg[col] & opaque) | (under & ~opaque);
    const uint64_t v = (layout.fg[col] & mask) | (base & ~mask);
    std::memcpy(line + col * kCellWidth, &v, 8);
  }
}

// --- Step 2: through the palette -----------------------------------------------------------

// Eight pixels at a time. Entry (a | b << 8) of the pair table holds the 6 bytes of the
// pixels a, b, so two index bytes read as one little-endian 16-bit number pick their pair;
// the entries between stay unused.
struct PairTable {
  uint64_t pairs[0x0F0F + 1] = {};

  explicit PairTable(const std::array<Rgb, 16>& palette) {
    for (int a = 0; a < 16; ++a) {
      for (int b = 0; b < 16; ++b) {
        const uint8_t bytes[8] = {palette[a].r,
                                  palette[a].g,
                                  palette[a].b,
                                  palette[b].r,
                                  palette[b].g,
                                  palette[b].b,
                                  0,
                                  0};
        std::memcpy(&pairs[a | b << 8], bytes, 8);
      }
    }
  }
};

void ConvertLine(const PairTable& t, const uint8_t* in, uint8_t* out) {
  for (int x = 0; x < kPlaneWidth; x += 8, in += 8, out += 24) {
    uint64_t eight;
    std::memcpy(&eight, in, 8);
    eight &= 0x0F0F0F0F0F0F0F0Full;  // a colour above 15 shows as its low four bits
    const uint64_t p0 = t.pairs[eight & 0xFFFF];
    const uint64_t p1 = t.pairs[(eight >> 16) & 0xFFFF];
    const uint64_t p2 = t.pairs[(eight >> 32) & 0xFFFF];
    const uint64_t p3 = t.pairs[eight >> 48];
    const uint64_t w0 = p0 | p1 << 48;
    const uint64_t w1 = p1 >> 16 | p2 << 32;
    const uint64_t w2 = p2 >> 32 | p3 << 16;
    std::memcpy(out, &w0, 8);
    std::memcpy(out + 8, &w1, 8);
    std::memcpy(out + 16, &w2, 8);
  }
}

#ifdef ONDOKEI_HAVE_X86_KERNELS
// The same with SSSE3, 16 pixels at a time: the palette is three 16-byte tables, one per
// channel, looked up with a byte shuffle; three more shuffles per 16 output bytes
// interleave the channels into r, g, b order.
struct Ssse3Tables {
  alignas(16) uint8_t channel[3][16];
  alignas(16) int8_t interleave[3][3][16];  // [output block][channel][byte]

  explicit Ssse3Tables(const std::array<Rgb, 16>& palette) {
    for (int i = 0; i < 16; ++i) {
      channel[0][i] = palette[i].r;
      channel[1][i] = palette[i].g;
      channel[2][i] = palette[i].b;
    }
    for (int block = 0; block < 3; ++block) {
      for (int j = 0; j < 16; ++j) {
        const int byte = block * 16 + j;
        for (int c = 0; c < 3; ++c) {
          // -128 (high bit set) makes the shuffle write a zero.
          interleave[block][c][j] = static_cast<int8_t>(byte % 3 == c ? byte / 3 : -128);
        }
      }
    }
  }
};

__attribute__((target("ssse3"))) void ConvertLineSsse3(const Ssse3Tables& t, const uint8_t* in,
                                                       uint8_t* out) {
  auto load = [](const void* p) { return _mm_load_si128(static_cast<const __m128i*>(p)); };
  const __m128i red = load(t.channel[0]);
  const __m128i green = load(t.channel[1]);
  const __m128i blue = load(t.channel[2]);
  const __m128i low_nibble = _mm_set1_epi8(15);  // a colour above 15 shows as its low bits
  for (int x = 0; x < kPlaneWidth; x += 16, in += 16, out += 48) {
    const __m128i index =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), low_nibble);
    const __m128i r = _mm_shuffle_epi8(red, index);
    const __m128i g = _mm_shuffle_epi8(green, index);
    const __m128i b = _mm_shuffle_epi8(blue, index);
    for (int block = 0; block < 3; ++block) {
      const __m128i v =
          _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(r, load(t.interleave[block][0])),
                                    _mm_shuffle_epi8(g, load(t.interleave[block][1]))),
                       _mm_shuffle_epi8(b, load(t.interleave[block][2])));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + block * 16), v);
    }
  }
}

// With AVX2, 32 pixels at a time: each 128-bit lane does what the SSSE3 code does for 16
// pixels, and the lanes' six 16-byte blocks are put in order on the way out.
struct Avx2Tables {
  alignas(32) uint8_t channel[3][32];
  alignas(32) int8_t interleave[3][3][32];

  explicit Avx2Tables(const Ssse3Tables& t) {
    for (int lane = 0; lane < 2; ++lane) {
      for (int c = 0; c < 3; ++c) std::memcpy(&channel[c][lane * 16], t.channel[c], 16);
      for (int block = 0; block < 3; ++block) {
        for (int c = 0; c < 3; ++c) {
          std::memcpy(&interleave[block][c][lane * 16], t.interleave[block][c], 16);
        }
      }
    }
  }
};

__attribute__((target("avx2"))) void ConvertLineAvx2(const Avx2Tables& t, const uint8_t* in,
                                                     uint8_t* out) {
  const __m256i red = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.channel[0]));
  const __m256i green = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.channel[1]));
  const __m256i blue = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.channel[2]));
  const __m256i low_nibble = _mm256_set1_epi8(15);
  __m256i interleave[3][3];
  for (int block = 0; block < 3; ++block) {
    for (int c = 0; c < 3; ++c) {
      interleave[block][c] =
          _mm256_load_si256(reinterpret_cast<const __m256i*>(t.interleave[block][c]));
    }
  }
  static_assert(kPlaneWidth % 32 == 0);
  for (int x = 0; x < kPlaneWidth; x += 32, in += 32, out += 96) {
    const __m256i index =
        _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), low_nibble);
    const __m256i r = _mm256_shuffle_epi8(red, index);
    const __m256i g = _mm256_shuffle_epi8(green, index);
    const __m256i b = _mm256_shuffle_epi8(blue, index);
    __m256i v[3];
    for (int block = 0; block < 3; ++block) {
      v[block] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(r, interleave[block][0]),
                                                 _mm256_shuffle_epi8(g, interleave[block][1])),
                                 _mm256_shuffle_epi8(b, interleave[block][2]));
    }
    // Lane 0 of v[0..2] holds bytes 0..47 of the output, lane 1 bytes 48..95. (Lambdas
    // would not inherit this function's target, so the intrinsics are written out.)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_permute2x128_si256(v[0], v[1], 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
                        _mm256_permute2x128_si256(v[2], v[0], 0x30));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 64),
                        _mm256_permute2x128_si256(v[1], v[2], 0x31));
  }
}

PaletteKernel FastestKernel() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return PaletteKernel::kAvx2;
  if (__builtin_cpu_supports("ssse3")) return PaletteKernel::kSsse3;
  return PaletteKernel::kPortable;
}
#else
PaletteKernel FastestKernel() {
  return PaletteKernel::kPortable;
}
#endif

}  // namespace

PaletteKernel AvailableKernel(PaletteKernel wanted) {
  static const PaletteKernel fastest = FastestKernel();
  return static_cast<int>(wanted) < static_cast<int>(fastest) ? wanted : fastest;
}

void Composite(const GraphicsPlane& graphics, const TextPlane& text, RgbFrame& frame,
               PaletteKernel kernel) {
  CompositeLines(graphics, text, ChangedRows().set(), frame, kernel);
}

void CompositeLines(const GraphicsPlane& graphics, const TextPlane& text, const ChangedRows& lines,
                    RgbFrame& frame, PaletteKernel kernel) {
  static const InkMasks ink;
  static const PairTable pair_table(Palette());
#ifdef ONDOKEI_HAVE_X86_KERNELS
  static const Ssse3Tables ssse3_tables(Palette());
  static const Avx2Tables avx2_tables(ssse3_tables);
#endif
  kernel = AvailableKernel(kernel);

  RowLayout layout;
  alignas(32) uint8_t line[kPlaneWidth];
  for (int row = 0; row < kTextRows; ++row) {
    if (((lines >> (row * kCellHeight)) & kCellLines).none()) continue;
    LayOutRow(text, row, layout);
    for (int r = 0; r < kCellHeight; ++r) {
      const int y = row * kCellHeight + r;
      if (!lines[y]) continue;
      const uint8_t* in = &graphics.pixels[y * kPlaneWidth];
      std::memcpy(line, in, kPlaneWidth);
      OverlayText(layout, ink, r, in, line);
      uint8_t* out = &frame.bytes[y * kRowBytes];
      switch (kernel) {
#ifdef ONDOKEI_HAVE_X86_KERNELS
        case PaletteKernel::kAvx2:
          ConvertLineAvx2(avx2_tables, line, out);
          break;
        case PaletteKernel::kSsse3:
          ConvertLineSsse3(ssse3_tables, line, out);
          break;
#endif
        default:
          ConvertLine(pair_table, line, out);
          break;
      }
    }
  }
}

FramePresenter::FramePresenter()
    : frame_(std::make_unique<RgbFrame>()),
      scratch_(std::make_unique<RgbFrame>()),
      graphics_(std::make_unique<GraphicsPlane>()),
      text_(std::make_unique<TextPlane>()) {}

bool FramePresenter::Update(const GraphicsPlane& graphics, const TextPlane& text,
                            FrontEnd& front_end) {
  if (valid_ && graphics.generation == graphics_generation_ &&
      text.generation == text_generation_) {
    return false;
  }
  graphics_generation_ = graphics.generation;
  text_generation_ = text.generation;
  // The scan lines to composite: those of the text rows and graphics lines that differ from
  // the planes last composited (all of them the first time).
  ChangedRows lines;
  if (!valid_) {
    lines.set();
  } else {
    for (int row = 0; row < kTextRows; ++row) {
      const TextCell* now = &text.cells[row * kTextCols];
      if (!std::equal(now, now + kTextCols, &text_->cells[row * kTextCols])) {
        lines |= kCellLines << (row * kCellHeight);
      }
    }
    for (int y = 0; y < kPlaneHeight; ++y) {
      if (!lines[y] && std::memcmp(&graphics.pixels[y * kPlaneWidth],
                                   &graphics_->pixels[y * kPlaneWidth], kPlaneWidth) != 0) {
        lines.set(y);
      }
    }
    if (lines.none()) return false;
  }
  for (int y = 0; y < kPlaneHeight; ++y) {
    if (lines[y]) {
      std::memcpy(&graphics_->pixels[y * kPlaneWidth], &graphics.pixels[y * kPlaneWidth],
                  kPlaneWidth);
    }
  }
  text_->cells = text.cells;
  CompositeLines(graphics, text, lines, *scratch_);
  // A change that leaves the picture as it was (a reading equal to the last one, a line
  // drawn under an opaque text) is not presented: a present costs far more.
  for (int y = 0; y < kPlaneHeight; ++y) {
    if (!lines[y]) continue;
    uint8_t* old_line = &frame_->bytes[y * kRowBytes];
    const uint8_t* new_line = &scratch_->bytes[y * kRowBytes];
    if (valid_ && std::memcmp(old_line, new_line, kRowBytes) == 0) {
      lines.reset(y);
    } else {
      std::memcpy(old_line, new_line, kRowBytes);
    }
  }
  if (lines.none()) return false;
  valid_ = true;
  front_end.PresentChanged(*frame_, lines);
  return true;
}

}  // namespace machine
