// SPDX-License-Identifier: GPL-2.0-or-later
// The share's small parts: the picture's messages, the addresses, the join code, the QR code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>

#include "host/share/addresses.h"
#include "host/share/join_code.h"
#include "host/share/picture_message.h"
#include "host/share/qr_code.h"
#include "records/png.h"
#include "tests/support/temp_folder.h"

namespace share {
namespace {

using machine::ChangedRows;
using machine::RgbFrame;

// The same seed gives the same frame each time. Frames from two seeds share their stripes and blue
// values and differ only in the noise, roughly one pixel in fifty.
RgbFrame StripedFrame(uint32_t seed) {
  RgbFrame frame;
  std::mt19937 random(seed);
  // Runs of a few colours, as the screens have, and some noise that breaks them.
  for (int y = 0; y < machine::kPlaneHeight; ++y) {
    for (int x = 0; x < machine::kPlaneWidth; ++x) {
      // Without noise the level is 0, 119 or 238: at x = 40, y = 1, 40 / 37 + 1 is 2, so red is
      // 238 and green is 17. Blue is the row's low byte, 0 again at row 256.
      uint8_t level =
          (random() % 50 == 0) ? random() % 256 : static_cast<uint8_t>((x / 37 + y) % 3 * 119);
      uint8_t* p = &frame.bytes[(y * machine::kPlaneWidth + x) * 3];
      p[0] = level, p[1] = static_cast<uint8_t>(255 - level), p[2] = static_cast<uint8_t>(y);
    }
  }
  return frame;
}

TEST(SharePictureMessageTest, RowsComeBackExactlyAndOnlyThose) {
  RgbFrame frame = StripedFrame(1);
  ChangedRows rows;
  for (int y : {0, 1, 2, 57, 200, 201, 399}) rows.set(y);
  // Rows left out of the message must keep this frame's noise, so a row written by mistake shows
  // up in the comparison with `before`.
  RgbFrame shown = StripedFrame(2);
  const RgbFrame before = shown;
  ASSERT_TRUE(ApplyRows(EncodeRows(frame, rows), shown));
  for (int y = 0; y < machine::kPlaneHeight; ++y) {
    for (int x = 0; x < machine::kPlaneWidth; ++x) {
      ASSERT_EQ(shown.At(x, y), rows[y] ? frame.At(x, y) : before.At(x, y)) << x << "," << y;
    }
  }
}

TEST(SharePictureMessageTest, AWholePlainPictureIsSmall) {
  RgbFrame black;
  ChangedRows all;
  all.set();
  // The picture has 640 * 400 = 256,000 pixels, which 1000 runs of 256 just cover, so a run
  // carries on from the end of one row into the next.
  std::string message = EncodeRows(black, all);
  // One block; each row of 640 pixels in runs of 256, 256 and 128, runs never longer.
  EXPECT_EQ(message.size(), 1u + 4u + 4u * 1000u);
  EXPECT_EQ(EncodeRows(black, ChangedRows{}).size(), 1u);
}

TEST(SharePictureMessageTest, MalformedMessagesAreRefused) {
  RgbFrame frame = StripedFrame(3);
  ChangedRows one;
  one.set(10);
  std::string good = EncodeRows(frame, one);
  // After the first byte come the top row and the number of rows, two bytes each, low byte first:
  // 90 01 is 400, one past the last row. Three runs of ff pass the 640 pixels of one row even at
  // 255 each. The lengths are given because a string built from a literal alone would stop at its
  // first zero byte.
  const std::string bad[] = {
      "",
      std::string(1, '\x02'),
      good.substr(0, good.size() - 1),
      good.substr(0, 4),
      std::string("\x01\x90\x01\x01\x00", 5) + std::string("\x00\x00\x00\x00", 4),  // top 400
      std::string("\x01\x00\x00\x00\x00", 5),                                       // no rows
      std::string("\x01\x00\x00\x01\x00", 5) + std::string(4 * 3, '\xff'),          // overruns
  };
  for (const std::string& message : bad) {
    RgbFrame target;
    EXPECT_FALSE(ApplyRows(message, target)) << message.size();
  }
}

TEST(ShareAddressesTest, TheDefaultRoutesInterfaceComesFirst) {
  std::string route = support::ReadFile(std::string(ONDOKEI_TEST_DATA) + "/share/proc_net_route");
  // eth0's default route is not up (flags 0002); wlan0's is.
  EXPECT_EQ(DefaultRouteInterface(route), "wlan0");
  EXPECT_EQ(DefaultRouteInterface("Iface\tDestination\n"), "");
  EXPECT_EQ(DefaultRouteInterface(""), "");

  std::vector<InterfaceAddress> found = {{"lo", "127.0.0.1"},
                                         {"eth0", "10.0.0.5"},
                                         {"wlan0", "192.168.1.23"},
                                         {"wlan0", "192.168.1.24"}};
  // Only the first wlan0 address moves to the front; the other stays behind eth0's. Loopback is
  // left out, even when it is named as the default, as no other device can reach it.
  EXPECT_EQ(OrderAddresses(found, "wlan0"),
            (std::vector<std::string>{"192.168.1.23", "10.0.0.5", "192.168.1.24"}));
  EXPECT_EQ(OrderAddresses(found, ""),
            (std::vector<std::string>{"10.0.0.5", "192.168.1.23", "192.168.1.24"}));
  EXPECT_TRUE(OrderAddresses({{"lo", "127.0.0.1"}}, "lo").empty());
}

TEST(ShareJoinCodeTest, CodesAreShortPlainAndNew) {
  std::set<std::string> codes;
  for (int i = 0; i < 50; ++i) {
    std::string code = NewJoinCode();
    ASSERT_EQ(code.size(), static_cast<size_t>(kJoinCodeLength));
    EXPECT_EQ(code.find_first_not_of("abcdefghjkmnpqrstuvwxyz23456789"), std::string::npos) << code;
    codes.insert(code);
  }
  EXPECT_GT(codes.size(), 45u);

  // Long enough not to be guessed (with the share's limits on wrong codes), and drawn from
  // all 31 letters and digits that cannot be mistaken for one another.
  EXPECT_GE(kJoinCodeLength, 8);
  std::set<char> used;
  // At least 500 * 8 = 4,000 characters are drawn, about 129 for each of the 31 if drawn evenly,
  // so one missing by chance is next to impossible.
  for (int i = 0; i < 500; ++i) {
    for (char c : NewJoinCode()) used.insert(c);
  }
  EXPECT_EQ(used.size(), 31u);
}

TEST(ShareQrCodeTest, ZbarReadsTheAddressBack) {
  const std::string address = "http://192.168.1.23:8765/k7m2qa";
  QrCode code = MakeQrCode(address);
  ASSERT_GT(code.size, 20);
  ASSERT_EQ(code.dark.size(), static_cast<size_t>(code.size * code.size));
  // The finder pattern's corner modules.
  EXPECT_TRUE(code.Dark(0, 0) && code.Dark(code.size - 1, 0) && code.Dark(0, code.size - 1));
  EXPECT_FALSE(code.Dark(code.size - 1, code.size - 1) && code.Dark(7, 7));
  if (std::system("command -v zbarimg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no zbarimg";

  constexpr int kModule = 4, kQuiet = 4;
  // With a size of 25, say, the side is (25 + 8) * 4 = 132 pixels, which includes a light margin
  // of four modules at both ends.
  int side = (code.size + 2 * kQuiet) * kModule;
  std::vector<uint8_t> rgb(static_cast<size_t>(side) * side * 3, 255);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Pixels 0 to 15 give -4 to -1, the margin, and pixel 16 gives module 0. The margin must be
      // ruled out before Dark is asked.
      int mx = x / kModule - kQuiet, my = y / kModule - kQuiet;
      if (mx >= 0 && my >= 0 && mx < code.size && my < code.size && code.Dark(mx, my)) {
        std::fill_n(&rgb[(static_cast<size_t>(y) * side + x) * 3], 3, 0);
      }
    }
  }
  support::TempFolder folder;
  std::string png = (folder.path() / "qr.png").string();
  ASSERT_TRUE(records::WritePng(png, side, side, rgb.data()).ok());
  std::string out = (folder.path() / "read.txt").string();
  ASSERT_EQ(std::system(("zbarimg --quiet --raw " + png + " > " + out + " 2>/dev/null").c_str()),
            0);
  EXPECT_EQ(support::ReadFile(out), address + "\n");
}

}  // namespace
}  // namespace share
