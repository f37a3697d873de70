// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/sdl/strip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/sjis.h"

namespace host {

using machine::PictureRect;
using machine::PixelLayout;
namespace {

using machine::OverlayItem;
using Kind = OverlayHit::Kind;

OverlayItem Message(uint64_t id, std::string text,
                    OverlayItem::Look look = OverlayItem::Look::kInform) {
  OverlayItem item;
  item.id = id;
  item.text = std::move(text);
  item.look = look;
  return item;
}

std::vector<const OverlayItem*> Pointers(const std::vector<OverlayItem>& items) {
  std::vector<const OverlayItem*> pointers;
  pointers.reserve(items.size());
  for (const OverlayItem& item : items) pointers.push_back(&item);
  return pointers;
}

bool Overlap(const PlacedItem& a, const PictureRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool Inside(const PlacedItem& a, const PictureRect& b) {
  return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
}

// The standing list as the voice hands it: eight faults newest first (the settings file's
// lines, long enough to be cut anywhere), then two notes.
std::vector<OverlayItem> EightFaultsAndTwoNotes() {
  std::vector<OverlayItem> items;
  for (uint64_t line = 8; line >= 1; --line) {
    items.push_back(Message(line,
                            "ONDO.TXT の " + std::to_string(line) +
                                " 行目「Foo=1」は ondokei の設定にありません。この行は読みません"
                                "でした。キーの名前を確かめてください。",
                            OverlayItem::Look::kFault));
  }
  items.push_back(Message(20, "箱とつながりました（COM1）。"));
  items.push_back(Message(21, "ONDO.TXT を読みました（./ONDO.TXT）。"));
  return items;
}

// The strip with many messages: the first three of the list on its lines, each with its ×,
// the rest counted at the right ("ほか 7 件"); all of it inside the strip and nothing over
// the picture; a click on a line opens it, on its × dismisses it, on the count lists the
// rest, on the strip between items does nothing, and on the picture is the picture's.
TEST(StripTest, ThreeLinesWithTheirCrossesAndTheRestCounted) {
  const std::vector<OverlayItem> items = EightFaultsAndTwoNotes();
  for (const auto& [width, height] :
       {std::pair{1104, 690}, std::pair{976, 690}, std::pair{1920, 1080}, std::pair{640, 400},
        std::pair{640, 480}, std::pair{1280, 1024}, std::pair{1366, 768}, std::pair{1001, 333}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const WindowLayout layout = LayOutWindow(width, height);
    const OverlayPlan plan = PlanOverlay(layout, width, height, Pointers(items), {});
    EXPECT_EQ(plan.on_strip, 3u);
    EXPECT_EQ(plan.counted, 7u);
    // Three lines and their crosses, then the count.
    ASSERT_EQ(plan.items.size(), 7u);
    for (const PlacedItem& p : plan.items) {
      EXPECT_TRUE(Inside(p, layout.strip)) << p.x << "," << p.y << " " << p.w << "x" << p.h;
      EXPECT_FALSE(Overlap(p, layout.picture));
    }
    for (size_t row = 0; row < 3; ++row) {
      const PlacedItem& line = plan.items[2 * row];
      const PlacedItem& cross = plan.items[2 * row + 1];
      EXPECT_EQ(line.hit, (OverlayHit{Kind::kOpen, items[row].id, 0}));
      EXPECT_EQ(cross.hit, (OverlayHit{Kind::kDismiss, items[row].id, 0}));
      EXPECT_EQ(line.tint, PlacedItem::Tint::kFault);
      EXPECT_EQ(line.y, cross.y);
      EXPECT_LT(line.x + line.w, cross.x);
      ASSERT_EQ(line.lines.size(), 1u);
      EXPECT_EQ(cross.lines, std::vector<std::string>{"\x81\x7E"});  // ×
      // Cut with "…" to the line's width.
      const std::string& text = line.lines[0];
      EXPECT_TRUE(text.ends_with("\x81\x63")) << row;
      EXPECT_LE(machine::TextCells(text) * (plan.text_height / 2) + 2 * plan.margin, line.w);
      EXPECT_TRUE(
          machine::Utf8ToSjis(items[row].text).starts_with(text.substr(0, text.size() - 2)));
      if (row > 0) {
        EXPECT_EQ(line.y, plan.items[2 * row - 2].y + layout.line_height);
      }
      EXPECT_EQ(OverlayHitAt(plan, line.x + 1, line.y + 1), line.hit);
      EXPECT_EQ(OverlayHitAt(plan, cross.x + cross.w - 1, cross.y + cross.h - 1), cross.hit);
    }
    const PlacedItem& count = plan.items[6];
    EXPECT_EQ(count.hit, (OverlayHit{Kind::kList, 0, 0}));
    EXPECT_EQ(count.lines, std::vector<std::string>{machine::Utf8ToSjis("ほか 7 件")});
    EXPECT_EQ(count.x + count.w, layout.strip.x + layout.strip.w);
    EXPECT_GT(count.x, plan.items[1].x + plan.items[1].w);
    EXPECT_EQ(count.y, plan.items[4].y);  // on the last line
    // Between the lines and the count, above the count: the strip's, nothing to do.
    EXPECT_EQ(OverlayHitAt(plan, count.x + 1, layout.strip.y + 1), OverlayHit{});
    EXPECT_EQ(OverlayHitAt(plan, count.x - 1, count.y + 1), OverlayHit{});
    const PictureRect& p = layout.picture;
    EXPECT_EQ(OverlayHitAt(plan, p.x + p.w - 1, p.y + p.h - 1), std::nullopt);
    EXPECT_EQ(OverlayHitAt(plan, p.x, p.y), std::nullopt);
  }
}

// Fewer than the lines hold: each on its line, a short one whole, no count; nothing at all
// for no message (the strip stays black and its place the same).
TEST(StripTest, FewMessagesStandWholeAndUncounted) {
  const WindowLayout layout = LayOutWindow(1104, 690);
  struct Case {
    std::vector<OverlayItem> items;
    size_t placed;
  };
  const Case cases[] = {
      {{}, 0},
      {{Message(3, "画面を ondokei.png に保存しました。")}, 2},
      {{Message(4, "保存× 記録を保存できません。", OverlayItem::Look::kFault),
        Message(3, "画面を保存しました。"), Message(2, "箱とつながりました（COM1）。")},
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items.size());
    const OverlayPlan plan = PlanOverlay(layout, 1104, 690, Pointers(c.items), {});
    EXPECT_EQ(plan.on_strip, c.items.size());
    EXPECT_EQ(plan.counted, 0u);
    ASSERT_EQ(plan.items.size(), c.placed);
    for (size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(plan.items[2 * i].lines,
                std::vector<std::string>{machine::Utf8ToSjis(c.items[i].text)});
      // With no column the line reaches the strip's right end with its ×.
      EXPECT_EQ(plan.items[2 * i + 1].x + plan.items[2 * i + 1].w, layout.strip.x + layout.strip.w);
    }
    EXPECT_EQ(plan.w == 0, c.items.empty());
  }
}

// A line cut to the strip: one that fits to the cell stays whole, one a cell longer ends in
// "…" and is never wider than its place; a full-width character is never split.
TEST(StripTest, LinesAreCutWithAnEllipsisAtWholeCharacters) {
  const WindowLayout layout = LayOutWindow(640, 480);
  const OverlayPlan empty = PlanOverlay(layout, 640, 480, {}, {});
  // The line's width in cells, from a plan of one message.
  const OverlayItem probe = Message(1, "x");
  const OverlayPlan one = PlanOverlay(layout, 640, 480, {&probe}, {});
  const int cells = (one.items[0].w - 2 * one.margin) / (one.text_height / 2);
  ASSERT_GT(cells, 10);
  EXPECT_EQ(empty.items.size(), 0u);
  struct Case {
    std::string text;
    bool cut;
  };
  const Case cases[] = {
      {std::string(cells, 'a'), false},
      {std::string(cells + 1, 'a'), true},
      {std::string(cells - 1, 'a') + "温", true},  // the wide one would pass the end
      {"a" +
           [&] {  // a cut that would split a wide one
             std::string wide;
             for (int i = 0; i <= cells / 2; ++i) wide += "温";
             return wide;
           }(),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const OverlayItem item = Message(2, c.text);
    const OverlayPlan plan = PlanOverlay(layout, 640, 480, {&item}, {});
    const std::string& shown = plan.items[0].lines[0];
    EXPECT_LE(machine::TextCells(shown), cells);
    EXPECT_EQ(shown.ends_with("\x81\x63"), c.cut);
    if (!c.cut) {
      EXPECT_EQ(shown, c.text);
    }
    // Every character whole: the text up to the ellipsis is a prefix of the message's.
    const std::string sjis = machine::Utf8ToSjis(c.text);
    const std::string head = c.cut ? shown.substr(0, shown.size() - 2) : shown;
    EXPECT_TRUE(sjis.starts_with(head));
    EXPECT_EQ(machine::FitCells(sjis, static_cast<int>(head.size())), head.size());
  }
}

// Opened by the teacher: a message whole, over the picture's bottom, rising from the strip,
// with its × (also for one of those counted); the list of those counted, in order, each
// with its ×. What no longer stands opens nothing.
TEST(StripTest, OpenedMessageAndListRiseFromTheStrip) {
  const std::vector<OverlayItem> items = EightFaultsAndTwoNotes();
  for (const auto& [width, height] :
       {std::pair{976, 690}, std::pair{1920, 1080}, std::pair{640, 480}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const WindowLayout layout = LayOutWindow(width, height);
    const PictureRect& strip = layout.strip;
    for (const uint64_t id : {items[1].id, items[9].id}) {
      const OverlayPlan plan =
          PlanOverlay(layout, width, height, Pointers(items), {}, {Opened::Kind::kMessage, id});
      const auto whole = std::find_if(plan.items.begin(), plan.items.end(), [&](const auto& p) {
        return p.hit == OverlayHit{Kind::kOpen, id, 0} && p.y < strip.y;
      });
      ASSERT_NE(whole, plan.items.end());
      const OverlayItem& message =
          *std::find_if(items.begin(), items.end(), [&](const auto& m) { return m.id == id; });
      std::string joined;
      for (const std::string& line : whole->lines) joined += line;
      EXPECT_EQ(joined, machine::Utf8ToSjis(message.text));
      EXPECT_LE(whole->y + whole->h, strip.y);
      EXPECT_GE(whole->y, layout.picture.y);
      EXPECT_EQ(whole->x, strip.x);
      const PlacedItem& cross = *(whole + 1);
      EXPECT_EQ(cross.hit, (OverlayHit{Kind::kDismiss, id, 0}));
      EXPECT_EQ(OverlayHitAt(plan, whole->x + 1, whole->y + 1), whole->hit);
      // Around the text, to the strip: the panel's own, so a click there goes no further.
      EXPECT_EQ(OverlayHitAt(plan, cross.x + 1, cross.y + cross.h + 1), OverlayHit{});
    }

    const OverlayPlan list =
        PlanOverlay(layout, width, height, Pointers(items), {}, {Opened::Kind::kList, 0});
    std::vector<uint64_t> listed;
    int last_y = -1;
    for (const PlacedItem& p : list.items) {
      if (p.hit.kind != Kind::kOpen || p.y >= strip.y) continue;
      EXPECT_GT(p.y, last_y);
      last_y = p.y;
      listed.push_back(p.hit.id);
      EXPECT_TRUE(OverlayHitAt(list, p.x + p.w + 3, p.y + 1) ==
                  (OverlayHit{Kind::kDismiss, p.hit.id, 0}));
    }
    std::vector<uint64_t> counted;
    for (size_t i = 3; i < items.size(); ++i) counted.push_back(items[i].id);
    EXPECT_EQ(listed, counted);

    const OverlayPlan gone =
        PlanOverlay(layout, width, height, Pointers(items), {}, {Opened::Kind::kMessage, 999});
    EXPECT_EQ(gone.items.size(), 7u);
  }
}

// The share's items: the address with its QR code large at the picture's top right (at
// least 6 screen pixels a module on a 1366 x 768 screen), its modules squares of whole
// pixels, black on white with four light modules around them; the badge at the top of the
// strip's right column, never over the picture, with the count below it.
TEST(StripTest, ShareCodeIsLargeOverThePictureAndItsBadgeInTheStrip) {
  OverlayItem code;
  code.id = 7;
  code.place = OverlayItem::Place::kCorner;
  code.text = "http://192.168.100.200:8765/k7m2qa";
  code.modules_wide = 29;
  code.modules.assign(29 * 29, 0);
  code.modules[0] = 1;            // the top left module
  code.modules[29 * 29 - 1] = 1;  // the bottom right one
  OverlayItem badge;
  badge.id = 0;
  badge.place = OverlayItem::Place::kCorner;
  badge.text = "見せています　3人";
  const std::vector<OverlayItem> messages = EightFaultsAndTwoNotes();
  for (const auto& [width, height] :
       {std::pair{1366, 768}, std::pair{976, 690}, std::pair{640, 480}, std::pair{1920, 1080},
        std::pair{2560, 1080}, std::pair{1280, 1024}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const WindowLayout layout = LayOutWindow(width, height);
    const PictureRect& picture = layout.picture;
    for (const size_t standing : {size_t{0}, size_t{10}}) {
      std::vector<const OverlayItem*> given = Pointers(messages);
      given.resize(standing);
      const OverlayPlan plan = PlanOverlay(layout, width, height, given, {&code, &badge});
      const auto shown_code = std::find_if(plan.items.begin(), plan.items.end(),
                                           [](const auto& p) { return p.modules_wide > 0; });
      ASSERT_NE(shown_code, plan.items.end());
      EXPECT_EQ(shown_code->hit, (OverlayHit{Kind::kShare, 0, 0}));
      if (width == 1366) {
        EXPECT_GE(shown_code->module_pixels, 6);
      }
      EXPECT_EQ(shown_code->x + shown_code->w, picture.x + picture.w);
      EXPECT_EQ(shown_code->y, picture.y);
      const auto shown_badge =
          std::find_if(plan.items.begin(), plan.items.end(), [&](const auto& p) {
            return p.lines == std::vector<std::string>{machine::Utf8ToSjis(badge.text)};
          });
      ASSERT_NE(shown_badge, plan.items.end());
      EXPECT_TRUE(Inside(*shown_badge, layout.strip));
      EXPECT_EQ(shown_badge->y, plan.items.front().y) << "the strip's first line";
      EXPECT_EQ(shown_badge->x + shown_badge->w, layout.strip.x + layout.strip.w);
      EXPECT_EQ(shown_badge->hit, OverlayHit{});
      for (const PlacedItem& p : plan.items) {
        if (&p != &*shown_code) {
          EXPECT_FALSE(Overlap(p, picture));
        }
      }

      std::vector<uint32_t> pixels(static_cast<size_t>(plan.w) * plan.h, 0);
      DrawOverlay(plan, PixelLayout{}, reinterpret_cast<uint8_t*>(pixels.data()), plan.w * 4);
      const PlacedItem& p = *shown_code;
      const int size = (29 + 8) * p.module_pixels;
      const int left = p.x - plan.x + p.w - size;
      auto at = [&](int module_x, int module_y) {
        const int x = left + (module_x + 4) * p.module_pixels + p.module_pixels / 2;
        const int y = p.y - plan.y + (module_y + 4) * p.module_pixels + p.module_pixels / 2;
        return pixels[static_cast<size_t>(y) * plan.w + x] & 0xFFFFFF;
      };
      EXPECT_EQ(at(0, 0), 0u);
      EXPECT_EQ(at(28, 28), 0u);
      EXPECT_EQ(at(1, 0), 0xFFFFFFu);
      EXPECT_EQ(at(-1, -1), 0xFFFFFFu);  // the light border
    }
  }
}

// The strip's text is the program's font scaled to the layout's height: a fault white on
// red, a note light on dark, blends between at a scale that is not whole; a notice's
// paragraphs wrap at whole characters from the top.
TEST(StripTest, DrawsTheFontScaledInTheMessagesColours) {
  const WindowLayout layout = LayOutWindow(976, 690);  // text of 20: a scale of 1.25
  const std::vector<OverlayItem> items = {
      Message(2, "保存× 記録を保存できません。", OverlayItem::Look::kFault),
      Message(1, "画面を保存しました。")};
  const OverlayPlan plan = PlanOverlay(layout, 976, 690, Pointers(items), {});
  std::vector<uint32_t> pixels(static_cast<size_t>(plan.w) * plan.h, 0);
  DrawOverlay(plan, PixelLayout{}, reinterpret_cast<uint8_t*>(pixels.data()), plan.w * 4);
  struct Want {
    const PlacedItem& item;
    uint32_t text, back;
  };
  for (const Want& want :
       {Want{plan.items[0], 0xFFFFFF, 0xC00000}, Want{plan.items[2], 0xEEEEEE, 0x202020}}) {
    int text = 0, back = 0, between = 0;
    for (int y = want.item.y; y < want.item.y + want.item.h; ++y) {
      for (int x = want.item.x; x < want.item.x + want.item.w; ++x) {
        const uint32_t p = pixels[static_cast<size_t>(y - plan.y) * plan.w + (x - plan.x)];
        text += p == want.text;
        back += p == want.back;
        between += p != want.text && p != want.back;
      }
    }
    EXPECT_GT(text, 100);
    EXPECT_GT(back, text);
    EXPECT_GT(between, 0);
  }

  const OverlayPlan notice = PlanParagraphs(640, 400, {std::string(100, 'x'), "箱"});
  ASSERT_EQ(notice.items.size(), 2u);
  // (640 - 2 margins of 5) / 10 pixels a half-width character: 63 a line.
  ASSERT_EQ(notice.items[0].lines.size(), 2u);
  EXPECT_EQ(notice.items[0].lines[0].size(), 63u);
  EXPECT_EQ(notice.items[0].y, 0);
  EXPECT_GT(notice.items[1].y, notice.items[0].y + notice.items[0].h - 1);
}

}  // namespace
}  // namespace host
