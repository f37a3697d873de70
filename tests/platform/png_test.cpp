/*
 * Writes small images and a whole frame as PNG files, reads them back and compares sizes and
 * pixels, then checks that bad files, bad paths and bad images come back as failed results. The
 * fixture gives each test a fresh folder, and the tests reach their files through paths built from
 * it.
 */
#include "platform/png.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace platform {
namespace {

class PngTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ondokei_png_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // rmdir removes only an empty folder, so a test that writes a file under a new name must add
    // it to this list.
    for (const char* f : {"a.png", "b.png", "bad.png", "cut.png"}) {
      std::remove((dir_ + "/" + f).c_str());
    }
    rmdir(dir_.c_str());
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }

  std::string dir_;
};

TEST_F(PngTest, RoundTripKeepsEveryByte) {
  RgbImage image{7, 5, {}};
  // 37 is odd, so the values repeat only after 256 steps and all 105 bytes differ; a swapped
  // channel or shifted row shows. A row is 21 bytes, so padding to four bytes would show too.
  for (int i = 0; i < 7 * 5 * 3; ++i) image.bytes.push_back(static_cast<uint8_t>(i * 37 + 11));
  ASSERT_TRUE(WritePng(Path("a.png"), image).ok());
  RgbImage back;
  const PngResult read = ReadPng(Path("a.png"), back);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.height, 5);
  EXPECT_EQ(back.bytes, image.bytes);
}

TEST_F(PngTest, WritesAWholeFrame) {
  auto frame = std::make_unique<RgbFrame>();
  // The index is 3 * 255999 = 767997, the first of the last three bytes of 768000.
  frame->bytes[3 * (639 + 399 * 640)] = 200;  // the last pixel's red
  frame->bytes[1] = 17;
  ASSERT_TRUE(WritePng(Path("a.png"), *frame).ok());
  RgbImage back;
  ASSERT_TRUE(ReadPng(Path("a.png"), back).ok());
  ASSERT_EQ(back.width, 640);
  ASSERT_EQ(back.height, 400);
  EXPECT_EQ(back.At(639, 399), (Rgb{200, 0, 0}));
  EXPECT_EQ(back.At(0, 0), (Rgb{0, 17, 0}));
}

TEST_F(PngTest, FailuresAreValues) {
  RgbImage image{2, 2, std::vector<uint8_t>(12, 9)};
  ASSERT_TRUE(WritePng(Path("a.png"), image).ok());

  // Not a PNG; a PNG cut in the middle.
  std::ofstream(Path("bad.png")) << "hello, this is not a picture at all";
  {
    std::ifstream in(Path("a.png"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Half the file still holds the PNG signature, so the reader must notice the early end rather
    // than a wrong type.
    std::ofstream(Path("cut.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  for (const char* name : {"missing.png", "bad.png", "cut.png"}) {
    // Starts filled, so the empty bytes expected below prove that a failed read clears the old
    // picture.
    RgbImage back{1, 1, {1, 2, 3}};
    const PngResult result = ReadPng(Path(name), back);
    EXPECT_FALSE(result.ok()) << name;
    EXPECT_NE(result.error.find(name), std::string::npos) << result.error;
    EXPECT_TRUE(back.bytes.empty()) << name;
  }

  EXPECT_FALSE(WritePng(dir_ + "/no/such/dir/b.png", image).ok());
  // 3 x 3 pixels need 27 bytes and only 5 are given.
  EXPECT_FALSE(WritePng(Path("b.png"), RgbImage{3, 3, std::vector<uint8_t>(5)}).ok());
  EXPECT_FALSE(WritePng(Path("b.png"), RgbImage{0, 0, {}}).ok());
}

}  // namespace
}  // namespace platform
