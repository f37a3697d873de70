// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/sdl/overlay_band.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {

using machine::FitPicture;
using machine::PictureRect;
using machine::PixelLayout;
namespace {

using machine::OverlayItem;

OverlayItem Message(uint64_t id, std::string text,
                    OverlayItem::Look look = OverlayItem::Look::kInform) {
  OverlayItem item;
  item.id = id;
  item.text = std::move(text);
  item.look = look;
  return item;
}

// Where the band goes: in the bars below the picture when they hold a line, else over the
// picture's bottom, up from its last text row; the newest item lowest; text at least one
// text row of the shown picture and at least 20 pixels high.
TEST(OverlayBandTest, InTheBarsBelowElseOverTheLastTextRow) {
  struct Case {
    int width, height;
    int text_height;
    bool in_bars;
  };
  const Case cases[] = {
      {640, 400, 20, false},    // a text row is 16 pixels: 20 at least
      {1104, 690, 28, false},   // a text row is 27.6 pixels
      {1280, 1024, 32, true},   // 1280 x 800 with bars of 112 above and below
      {1920, 1080, 44, false},  // bars left and right only
      {800, 520, 20, false},    // bars of 10: too low for a line
  };
  const OverlayItem older = Message(1, "箱とつながりました。", OverlayItem::Look::kFault);
  const OverlayItem newer = Message(2, "画面を ondokei.png に保存しました。");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const PictureRect picture = FitPicture(c.width, c.height);
    const OverlayPlan plan = PlanOverlay(picture, c.width, c.height, {&older, &newer});
    EXPECT_EQ(plan.text_height, c.text_height);
    ASSERT_EQ(plan.items.size(), 2u);
    const PlacedItem& top = plan.items[0];
    const PlacedItem& bottom = plan.items[1];
    EXPECT_EQ(top.id, 1u);
    EXPECT_EQ(bottom.id, 2u);
    EXPECT_EQ(top.y + top.h, bottom.y);
    EXPECT_EQ(top.x, picture.x);
    EXPECT_EQ(top.w, picture.w);
    if (c.in_bars) {
      EXPECT_EQ(top.y, picture.y + picture.h);
      EXPECT_LE(bottom.y + bottom.h, c.height);
    } else {
      EXPECT_EQ(bottom.y + bottom.h, picture.y + picture.h);
      EXPECT_EQ(bottom.h, plan.text_height);  // one line: the last text row
    }
    EXPECT_EQ(OverlayItemAt(plan, bottom.x + 1, bottom.y + 1), std::optional<uint64_t>(2));
    EXPECT_EQ(OverlayItemAt(plan, top.x + 1, top.y - 1), std::nullopt);
  }
}

// Where the band cannot hold every line, it keeps the list's first ones (the voice puts the
// faults first): a fault is never the line left out for the notes after it.
TEST(OverlayBandTest, KeepsTheFirstItemsWhereTheyDoNotAllFit) {
  struct Case {
    int width, height;
    size_t held;  // whole one-line items the band holds
  };
  const Case cases[] = {
      {1280, 1024, 2},  // in the bars: 112 pixels, lines of 40
      {640, 400, 20},   // over the picture: 400 pixels, lines of 20
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    std::vector<OverlayItem> items;
    items.push_back(Message(1, "保存× 記録を保存できません。", OverlayItem::Look::kFault));
    for (uint64_t id = 2; id <= c.held + 5; ++id)
      items.push_back(Message(id, "画面を保存しました。"));
    std::vector<const OverlayItem*> given;
    for (const OverlayItem& item : items) given.push_back(&item);
    const PictureRect picture = FitPicture(c.width, c.height);
    const OverlayPlan plan = PlanOverlay(picture, c.width, c.height, given);
    ASSERT_EQ(plan.items.size(), c.held);
    for (size_t i = 0; i < plan.items.size(); ++i) {
      EXPECT_EQ(plan.items[i].id, i + 1);
      EXPECT_EQ(plan.items[i].index, i);
    }
    EXPECT_EQ(plan.items.front().look, OverlayItem::Look::kFault);
    EXPECT_LE(plan.items.back().y + plan.items.back().h, c.height);
  }
}

// A text wider than the band wraps at whole characters; a full-width character takes a
// text height across, a half-width one half of it, exact at a whole scale of the font.
TEST(OverlayBandTest, WrapsAndDrawsTheFontScaled) {
  const PictureRect picture = FitPicture(640, 400);
  const OverlayItem item = Message(7, std::string(100, 'x'));
  const OverlayPlan plan = PlanOverlay(picture, 640, 400, {&item});
  ASSERT_EQ(plan.items.size(), 1u);
  // (640 - 2 margins of 5) / 10 pixels a half-width character: 63 a line.
  ASSERT_EQ(plan.items[0].lines.size(), 2u);
  EXPECT_EQ(plan.items[0].lines[0].size(), 63u);
  std::vector<uint32_t> pixels(static_cast<size_t>(plan.w) * plan.h, 0);
  DrawOverlay(plan, PixelLayout{}, reinterpret_cast<uint8_t*>(pixels.data()), plan.w * 4);
  // The informing look: its text light on dark, and blends between at this scale (1.25).
  int light = 0, dark = 0, between = 0;
  for (uint32_t p : pixels) {
    const uint32_t r = p >> 16 & 0xFF;
    light += r == 0xEE;
    dark += r == 0x20;
    between += r != 0xEE && r != 0x20;
  }
  EXPECT_GT(light, 0);
  EXPECT_GT(dark, light);
  EXPECT_GT(between, 0);
  EXPECT_EQ(light + dark + between, static_cast<int>(pixels.size()));
}

// A corner item (the share's address and QR code) stands at the picture's top right: its
// modules as squares of whole pixels, black on white with four light modules around them,
// the text below.
TEST(OverlayBandTest, CornerItemsShowTheirModulesAtTheTopRight) {
  const PictureRect picture = FitPicture(1920, 1080);
  OverlayItem item = Message(9, "http://192.0.2.1:8765/abcd");
  item.place = OverlayItem::Place::kCorner;
  item.modules_wide = 21;
  item.modules.assign(21 * 21, 0);
  item.modules[0] = 1;            // the top left module
  item.modules[21 * 21 - 1] = 1;  // the bottom right one
  const OverlayPlan plan = PlanOverlay(picture, 1920, 1080, {&item});
  ASSERT_EQ(plan.items.size(), 1u);
  const PlacedItem& p = plan.items[0];
  EXPECT_EQ(p.x + p.w, picture.x + picture.w);
  EXPECT_EQ(p.y, picture.y);
  ASSERT_GT(p.module_pixels, 0);
  std::vector<uint32_t> pixels(static_cast<size_t>(plan.w) * plan.h, 0);
  DrawOverlay(plan, PixelLayout{}, reinterpret_cast<uint8_t*>(pixels.data()), plan.w * 4);
  const int size = (21 + 8) * p.module_pixels;
  const int left = p.w - size;
  auto at = [&](int module_x, int module_y) {
    const int x = left + (module_x + 4) * p.module_pixels + p.module_pixels / 2;
    const int y = (module_y + 4) * p.module_pixels + p.module_pixels / 2;
    return pixels[static_cast<size_t>(y) * plan.w + x] & 0xFFFFFF;
  };
  EXPECT_EQ(at(0, 0), 0u);
  EXPECT_EQ(at(20, 20), 0u);
  EXPECT_EQ(at(1, 0), 0xFFFFFFu);
  EXPECT_EQ(at(-1, -1), 0xFFFFFFu);  // the light border
  EXPECT_EQ(OverlayItemAt(plan, p.x + p.w - 1, p.y), std::optional<uint64_t>(9));
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// The share's items: the address with its QR code large at the picture's top right (at
// least 6 screen pixels a module on a 1366 x 768 screen), the badge in the bars where they
// hold it, else over the picture's top left, where the main window has no control.
TEST(OverlayBandTest, ShareCodeIsLargeAndItsBadgeKeepsClearOfControls) {
  OverlayItem code;
  code.id = 7;
  code.place = OverlayItem::Place::kCorner;
  code.text = "http://192.168.100.200:8765/k7m2qa";
  code.modules_wide = 29;
  code.modules.assign(29 * 29, 1);
  OverlayItem badge;
  badge.id = 8;
  badge.place = OverlayItem::Place::kCorner;
  badge.text = "見せています　3人";
  struct Case {
    int width, height;
    bool badge_in_bars;
  };
  for (const Case& c : {Case{1366, 768, false}, Case{640, 400, false}, Case{1920, 1080, false},
                        Case{2560, 1080, true}, Case{1280, 1024, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const PictureRect picture = FitPicture(c.width, c.height);
    const OverlayPlan plan = PlanOverlay(picture, c.width, c.height, {&code, &badge});
    ASSERT_EQ(plan.items.size(), 2u);
    const PlacedItem& shown_code = plan.items[0];
    const PlacedItem& shown_badge = plan.items[1];
    if (c.width == 1366) {
      EXPECT_GE(shown_code.module_pixels, 6);
    }
    EXPECT_EQ(shown_code.x + shown_code.w, picture.x + picture.w);
    EXPECT_EQ(shown_code.y, picture.y);
    const bool over_picture =
        shown_badge.x < picture.x + picture.w && shown_badge.x + shown_badge.w > picture.x &&
        shown_badge.y < picture.y + picture.h && shown_badge.y + shown_badge.h > picture.y;
    EXPECT_EQ(over_picture, !c.badge_in_bars);
    if (over_picture) {
      // The gauge's side: the left quarter of the picture's top.
      EXPECT_EQ(shown_badge.x, picture.x);
      EXPECT_EQ(shown_badge.y, picture.y);
      EXPECT_LE(shown_badge.w, picture.w / 2);
    }
    EXPECT_GE(shown_badge.x, 0);
    EXPECT_LE(shown_badge.x + shown_badge.w, c.width);
  }
}

}  // namespace
}  // namespace host
