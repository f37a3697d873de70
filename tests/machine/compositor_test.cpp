// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/compositor.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "machine/font.h"

namespace machine {
namespace {

class CompositorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Graphics: vertical stripes of every colour, 3 pixels wide, so a wrong offset shows.
    for (int y = 0; y < kPlaneHeight; ++y) {
      for (int x = 0; x < kPlaneWidth; ++x) graphics_->Set(x, y, (x / 3) % 16);
    }
  }
  Rgb Graphics(int x, int y) const { return Palette()[graphics_->At(x, y)]; }
  static bool GlyphBit(uint8_t byte, int gx, int gy) {
    return (HalfWidthGlyph(byte)[gy] & (0x80 >> gx)) != 0;
  }

  std::unique_ptr<GraphicsPlane> graphics_ = std::make_unique<GraphicsPlane>();
  TextPlane text_;
  std::unique_ptr<RgbFrame> frame_ = std::make_unique<RgbFrame>();
};

TEST_F(CompositorTest, GraphicsGoThroughThePalette) {
  Composite(*graphics_, text_, *frame_);
  for (int y : {0, 123, 399}) {
    for (int x = 0; x < kPlaneWidth; ++x) ASSERT_EQ(frame_->At(x, y), Graphics(x, y)) << x;
  }
  EXPECT_EQ(frame_->At(639, 399), Palette()[(639 / 3) % 16]);
  EXPECT_EQ(Palette()[14], (Rgb{255, 255, 0}));
  EXPECT_EQ(Palette()[8], (Rgb{119, 119, 119}));
}

TEST_F(CompositorTest, OpaqueAndTransparentCells) {
  text_.Put(2, 1, "A", 14, 1);             // opaque: yellow on blue
  text_.Put(5, 1, "A", 15, kTransparent);  // transparent: white over the graphics
  Composite(*graphics_, text_, *frame_);
  int set_pixels = 0;
  for (int gy = 0; gy < 16; ++gy) {
    for (int gx = 0; gx < 8; ++gx) {
      const bool set = GlyphBit('A', gx, gy);
      set_pixels += set;
      const int y = 16 + gy;
      EXPECT_EQ(frame_->At(16 + gx, y), set ? Palette()[14] : Palette()[1]) << gx << "," << gy;
      EXPECT_EQ(frame_->At(40 + gx, y), set ? Palette()[15] : Graphics(40 + gx, y))
          << gx << "," << gy;
    }
  }
  EXPECT_GT(set_pixels, 10);
  // Around the cells the graphics are untouched.
  for (int y = 15; y <= 32; ++y) {
    EXPECT_EQ(frame_->At(15, y), Graphics(15, y));
    EXPECT_EQ(frame_->At(24, y), Graphics(24, y));
  }
  for (int x = 16; x < 24; ++x) {
    EXPECT_EQ(frame_->At(x, 15), Graphics(x, 15));
    EXPECT_EQ(frame_->At(x, 32), Graphics(x, 32));
  }
}

TEST_F(CompositorTest, EmptyOpaqueCellFillsItsBackground) {
  text_.Put(79, 24, " ", 15, 4);
  text_.At(0, 0) = {0, 15, 2, CellPart::kSingle};
  Composite(*graphics_, text_, *frame_);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(frame_->At(632 + x, 384 + y), Palette()[4]);
      EXPECT_EQ(frame_->At(x, y), Palette()[2]);
    }
  }
}

TEST_F(CompositorTest, FullWidthCharacterSpansTwoCellsInTheLeadColours) {
  text_.Put(10, 3, "\x8A\xBF", 0, 7);  // 漢, black on light grey
  text_.At(11, 3).fg = 12;             // the trail cell's own colours are not used
  text_.At(11, 3).bg = 9;
  Composite(*graphics_, text_, *frame_);
  const uint16_t* glyph = FullWidthGlyph(0x8A, 0xBF);
  for (int gy = 0; gy < 16; ++gy) {
    for (int gx = 0; gx < 16; ++gx) {
      const bool set = (glyph[gy] & (0x8000 >> gx)) != 0;
      EXPECT_EQ(frame_->At(80 + gx, 48 + gy), set ? Palette()[0] : Palette()[7]) << gx << "," << gy;
    }
  }
}

TEST_F(CompositorTest, HalfOfAPairAloneShowsAsABox) {
  // A lead byte in the last column, and a trail cell without its lead.
  text_.At(79, 0) = {0x82, 15, 0, CellPart::kLead};
  text_.At(0, 1) = {0xA0, 15, 0, CellPart::kTrail};
  Composite(*graphics_, text_, *frame_);
  for (int gy = 0; gy < 16; ++gy) {
    for (int gx = 0; gx < 8; ++gx) {
      const Rgb want = GlyphBit(0x82, gx, gy) ? Palette()[15] : Palette()[0];
      EXPECT_EQ(frame_->At(632 + gx, gy), want);
      EXPECT_EQ(frame_->At(gx, 16 + gy), want);
    }
  }
  EXPECT_FALSE(HasGlyph(0x82));
}

// The compositor works in 8-pixel spans and 4-pixel slices through tables; this is the
// same picture worked out one pixel at a time, from the rules alone.
Rgb ReferencePixel(const GraphicsPlane& graphics, const TextPlane& text, int x, int y) {
  const int col = x / 8;
  const int row = y / 16;
  int lead = col;
  const TextCell* cell = &text.At(col, row);
  bool wide = false;
  // Pairs are formed from the left: a lead (not empty) and the trail after it.
  auto pairs_with_next = [&](int c) {
    return c + 1 < kTextCols && text.At(c, row).byte != 0 &&
           text.At(c, row).part == CellPart::kLead && text.At(c + 1, row).part == CellPart::kTrail;
  };
  if (col > 0 && pairs_with_next(col - 1)) {
    lead = col - 1;
    cell = &text.At(lead, row);
    wide = true;
  } else if (pairs_with_next(col)) {
    wide = true;
  }
  bool ink = false;
  if (wide) {
    const uint16_t* glyph = FullWidthGlyph(cell->byte, text.At(lead + 1, row).byte);
    ink = (glyph[y % 16] & (0x8000 >> (x - lead * 8))) != 0;
  } else if (cell->byte != 0) {
    ink = (HalfWidthGlyph(cell->byte)[y % 16] & (0x80 >> (x % 8))) != 0;
  }
  if (ink) return Palette()[cell->fg & 15];
  if (cell->bg != kTransparent) return Palette()[cell->bg & 15];
  return Palette()[graphics.At(x, y) & 15];
}

TEST_F(CompositorTest, MatchesThePixelByPixelRulesOnRandomPlanes) {
  std::mt19937 random(20240611);
  const uint8_t bytes[] = {0, 'A', 'g', 0x5C, 0xB1, 0x82, 0xA0, 0x8A, 0xBF, 0xF0, 0x40, 0xFF};
  for (int round = 0; round < 3; ++round) {
    for (uint8_t& p : graphics_->pixels) p = static_cast<uint8_t>(random() % 20);  // some > 15
    for (TextCell& cell : text_.cells) {
      cell.byte = bytes[random() % std::size(bytes)];
      cell.fg = static_cast<uint8_t>(random() % 18);
      cell.bg = random() % 3 == 0 ? kTransparent : static_cast<uint8_t>(random() % 18);
      cell.part = static_cast<CellPart>(random() % 3);
    }
    // Every way through the palette that this processor has.
    for (const PaletteKernel kernel :
         {PaletteKernel::kPortable, PaletteKernel::kSsse3, PaletteKernel::kAvx2}) {
      Composite(*graphics_, text_, *frame_, kernel);
      int wrong = 0;
      for (int y = 0; y < kPlaneHeight; ++y) {
        for (int x = 0; x < kPlaneWidth; ++x) {
          if (frame_->At(x, y) != ReferencePixel(*graphics_, text_, x, y) && wrong++ < 5) {
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") in round " << round << ", kernel "
                          << static_cast<int>(AvailableKernel(kernel));
          }
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// Records the frames it is shown.
class RecordingFrontEnd : public FrontEnd {
 public:
  std::optional<InputEvent> WaitEvent(platform::Nanos) override { return std::nullopt; }
  void Present(const RgbFrame& frame) override {
    ++presented;
    last_top_left = frame.At(0, 0);
  }
  void PresentChanged(const RgbFrame& frame, const ChangedRows& lines) override {
    changed = lines;
    Present(frame);
  }
  int presented = 0;
  Rgb last_top_left{};
  ChangedRows changed;
};

TEST_F(CompositorTest, PresenterShowsOnlyFramesThatChanged) {
  FramePresenter presenter;
  RecordingFrontEnd front_end;
  EXPECT_TRUE(presenter.Update(*graphics_, text_, front_end));  // the first frame
  EXPECT_FALSE(presenter.Update(*graphics_, text_, front_end));
  text_.Put(0, 0, " ", 15, 12);
  EXPECT_TRUE(presenter.Update(*graphics_, text_, front_end));
  EXPECT_EQ(front_end.last_top_left, Palette()[12]);
  EXPECT_FALSE(presenter.Update(*graphics_, text_, front_end));
  ++graphics_->generation;  // a change that leaves the picture as it was
  EXPECT_FALSE(presenter.Update(*graphics_, text_, front_end));
  graphics_->Set(639, 399, 9);
  ++graphics_->generation;
  EXPECT_TRUE(presenter.Update(*graphics_, text_, front_end));
  presenter.Invalidate();
  EXPECT_TRUE(presenter.Update(*graphics_, text_, front_end));
  EXPECT_EQ(front_end.presented, 4);
  EXPECT_EQ(presenter.frame().At(0, 0), Palette()[12]);
}

// Only the scan lines of the text rows and graphics lines that changed are composited and
// presented, and the frame is still the whole picture.
TEST_F(CompositorTest, PresenterCompositesAndPresentsOnlyTheChangedLines) {
  FramePresenter presenter;
  RecordingFrontEnd front_end;
  ASSERT_TRUE(presenter.Update(*graphics_, text_, front_end));
  EXPECT_TRUE(front_end.changed.all());

  auto lines = [](int first, int end) {
    ChangedRows set;
    for (int y = first; y < end; ++y) set.set(y);
    return set;
  };
  auto expect_whole_picture = [&](const char* step) {
    auto whole = std::make_unique<RgbFrame>();
    Composite(*graphics_, text_, *whole);
    EXPECT_TRUE(presenter.frame().bytes == whole->bytes) << step;
  };

  text_.Put(5, 3, "23", 0, 14);  // a reading's value: text row 3
  for (int y = 136; y < 154; ++y) {
    for (int x = 20; x < 30; ++x) graphics_->Set(x, y, 12);  // a band of the gauge
  }
  ++graphics_->generation;
  ASSERT_TRUE(presenter.Update(*graphics_, text_, front_end));
  EXPECT_EQ(front_end.changed, lines(48, 64) | lines(136, 154));
  expect_whole_picture("a reading");

  graphics_->Set(639, 399, 9);
  ++graphics_->generation;
  ASSERT_TRUE(presenter.Update(*graphics_, text_, front_end));
  EXPECT_EQ(front_end.changed, lines(399, 400));
  expect_whole_picture("one pixel");

  // Under an opaque cell a change of the graphics does not show: nothing to present.
  graphics_->Set(5 * 8 + 1, 3 * 16 + 1, 7);
  ++graphics_->generation;
  EXPECT_FALSE(presenter.Update(*graphics_, text_, front_end));
  EXPECT_EQ(front_end.presented, 3);

  // The next change is measured against the planes composited last, the hidden one too.
  text_.Put(5, 3, "  ", 15, kTransparent);
  ASSERT_TRUE(presenter.Update(*graphics_, text_, front_end));
  EXPECT_EQ(front_end.changed, lines(48, 64));
  expect_whole_picture("the text removed");
}

}  // namespace
}  // namespace machine
