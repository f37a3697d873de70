#include "platform/compositor.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ONDOKEI_HAVE_SSSE3_PATH 1
#endif

#include "platform/font.h"

namespace platform {

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kRowBytes = kPlaneWidth * 3;

static_assert(std::endian::native == std::endian::little, "the pixel tables assume it");

// Eight pixels (one cell column, 24 bytes) are handled as three 64-bit words.
struct Span {
  uint64_t w[3];
};

// Word by word: one 24-byte copy of a span just built on the stack would read it back
// across the three stores that built it, which the processor cannot forward.
inline void StoreSpan(const Span& s, uint8_t* out) {
  std::memcpy(out, &s.w[0], 8);
  std::memcpy(out + 8, &s.w[1], 8);
  std::memcpy(out + 16, &s.w[2], 8);
}

// Graphics through the palette, eight pixels at a time. Entry (a | b << 8) of the pair
// table holds the 6 bytes of the pixels a, b, so two index bytes read as one little-endian
// 16-bit number pick their pair; the entries between stay unused.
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

  Span Convert(const uint8_t* in) const {
    uint64_t eight;
    std::memcpy(&eight, in, 8);
    eight &= 0x0F0F0F0F0F0F0F0Full;  // a colour above 15 shows as its low four bits
    const uint64_t p0 = pairs[eight & 0xFFFF];
    const uint64_t p1 = pairs[(eight >> 16) & 0xFFFF];
    const uint64_t p2 = pairs[(eight >> 32) & 0xFFFF];
    const uint64_t p3 = pairs[eight >> 48];
    return {{p0 | p1 << 48, p1 >> 16 | p2 << 32, p2 >> 32 | p3 << 16}};
  }
};

// Leaves out the columns covered by opaque cells.
void DrawGraphicsLine(const PairTable& table, const uint8_t* in, uint8_t* out,
                      const bool* covered) {
  for (int x = 0; x < kPlaneWidth; x += 8) {
    if (!covered[x / 8]) StoreSpan(table.Convert(in + x), out + x * 3);
  }
}

#ifdef ONDOKEI_HAVE_SSSE3_PATH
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

// Leaves out the 16-pixel blocks whose two columns are both covered by opaque cells.
__attribute__((target("ssse3"))) void DrawGraphicsLineSsse3(const Ssse3Tables& t, const uint8_t* in,
                                                            uint8_t* out,
                                                            const bool* covered_pair) {
  auto load = [](const void* p) { return _mm_load_si128(static_cast<const __m128i*>(p)); };
  const __m128i red = load(t.channel[0]);
  const __m128i green = load(t.channel[1]);
  const __m128i blue = load(t.channel[2]);
  const __m128i low_nibble = _mm_set1_epi8(15);  // a colour above 15 shows as its low bits
  for (int x = 0; x < kPlaneWidth; x += 16, in += 16, out += 48) {
    if (covered_pair[x / 16]) continue;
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

bool CpuHasSsse3() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3");
}
#endif

// Glyph rows eight pixels at a time: the byte mask of the set pixels of each glyph byte
// (bit 7 leftmost), and each colour over eight pixels.
struct SpanTables {
  Span mask[256];
  Span colour[16];

  explicit SpanTables(const std::array<Rgb, 16>& palette) {
    for (int bits = 0; bits < 256; ++bits) {
      uint8_t bytes[24] = {};
      for (int x = 0; x < 8; ++x) {
        if ((bits & (0x80 >> x)) != 0) std::memset(&bytes[x * 3], 0xFF, 3);
      }
      std::memcpy(mask[bits].w, bytes, 24);
    }
    for (int c = 0; c < 16; ++c) {
      uint8_t bytes[24];
      for (int x = 0; x < 8; ++x) {
        bytes[x * 3] = palette[c].r;
        bytes[x * 3 + 1] = palette[c].g;
        bytes[x * 3 + 2] = palette[c].b;
      }
      std::memcpy(colour[c].w, bytes, 24);
    }
  }
};

// `ink` where the mask is set, `base` elsewhere.
inline Span Select(const Span& mask, const Span& ink, const Span& base) {
  // Written out: a loop here stays a loop at -O2 and goes through the stack.
  return {{(ink.w[0] & mask.w[0]) | (base.w[0] & ~mask.w[0]),
           (ink.w[1] & mask.w[1]) | (base.w[1] & ~mask.w[1]),
           (ink.w[2] & mask.w[2]) | (base.w[2] & ~mask.w[2])}};
}

// What the cells of one text row draw over the graphics, worked out before any pixel is
// touched: for each 8-pixel column its glyph byte on each scan line (bit 7 leftmost) and
// its colours, and the list of columns that draw anything at all. A full-width character
// gives its lead column the left half of its glyph and its trail column the right half,
// both in the lead's colours.
struct RowLayout {
  uint8_t bits[kCellHeight][kTextCols];
  uint8_t fg[kTextCols];
  uint8_t bg[kTextCols];  // 0..15 or kTransparent
  uint8_t active[kTextCols];
  int active_count;
  bool covered[kTextCols];           // an opaque cell hides the graphics here
  bool covered_pair[kTextCols / 2];  // both columns 2k and 2k + 1 are covered
};

void LayOutRow(const TextPlane& text, int row, RowLayout& layout) {
  layout.active_count = 0;
  auto activate = [&layout](int col, const TextCell& cell) {
    layout.fg[col] = cell.fg & 15;
    layout.bg[col] = cell.bg == kTransparent ? kTransparent : cell.bg & 15;
    layout.active[layout.active_count++] = static_cast<uint8_t>(col);
    layout.covered[col] = cell.bg != kTransparent;
  };
  std::memset(layout.covered, 0, sizeof layout.covered);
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
  for (int k = 0; k < kTextCols / 2; ++k) {
    layout.covered_pair[k] = layout.covered[2 * k] && layout.covered[2 * k + 1];
  }
}

}  // namespace

void Composite(const GraphicsPlane& graphics, const TextPlane& text, RgbFrame& frame,
               bool allow_simd) {
  static const PairTable pair_table(Palette());
  static const SpanTables span_tables(Palette());
#ifdef ONDOKEI_HAVE_SSSE3_PATH
  static const Ssse3Tables ssse3_tables(Palette());
  static const bool have_ssse3 = CpuHasSsse3();
  const bool simd = allow_simd && have_ssse3;
#else
  (void)allow_simd;
#endif

  // Scan line by scan line: the graphics first, then every text column that draws, each
  // written as one 24-byte span computed in registers: an opaque cell from its two
  // colours, a transparent one with ink from the graphics under it.
  RowLayout layout;
  for (int row = 0; row < kTextRows; ++row) {
    LayOutRow(text, row, layout);
    for (int r = 0; r < kCellHeight; ++r) {
      const int y = row * kCellHeight + r;
      const uint8_t* in = &graphics.pixels[y * kPlaneWidth];
      uint8_t* line = &frame.bytes[y * kRowBytes];
#ifdef ONDOKEI_HAVE_SSSE3_PATH
      if (simd) {
        DrawGraphicsLineSsse3(ssse3_tables, in, line, layout.covered_pair);
      } else {
        DrawGraphicsLine(pair_table, in, line, layout.covered);
      }
#else
      DrawGraphicsLine(pair_table, in, line, layout.covered);
#endif
      // Locals: the byte stores into the frame could otherwise alias the layout and force
      // a reload of it after every span.
      const uint8_t* bits_of = layout.bits[r];
      const int active_count = layout.active_count;
      for (int i = 0; i < active_count; ++i) {
        const int col = layout.active[i];
        const unsigned bits = bits_of[col];
        const int x = col * kCellWidth;
        const Span& ink = span_tables.colour[layout.fg[col]];
        if (layout.bg[col] != kTransparent) {
          StoreSpan(Select(span_tables.mask[bits], ink, span_tables.colour[layout.bg[col]]),
                    line + x * 3);
        } else if (bits != 0) {
          StoreSpan(Select(span_tables.mask[bits], ink, pair_table.Convert(in + x)), line + x * 3);
        }
      }
    }
  }
}

FramePresenter::FramePresenter() : frame_(std::make_unique<RgbFrame>()) {}

bool FramePresenter::Update(const GraphicsPlane& graphics, const TextPlane& text,
                            FrontEnd& front_end) {
  if (valid_ && graphics.generation == graphics_generation_ &&
      text.generation == text_generation_) {
    return false;
  }
  Composite(graphics, text, *frame_);
  front_end.Present(*frame_);
  valid_ = true;
  graphics_generation_ = graphics.generation;
  text_generation_ = text.generation;
  return true;
}

}  // namespace platform
