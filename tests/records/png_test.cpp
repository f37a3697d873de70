// SPDX-License-Identifier: GPL-2.0-or-later
#include "records/png.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "tests/support/temp_folder.h"

namespace records {
namespace {

// Writes pictures into a temporary folder and checks both what reads back and what else the folder
// holds afterwards. Every test gets a fresh fixture, so names such as a.png can be reused between
// tests. Reading back through ReadPng checks the pixels, while raw file contents and folder
// listings show damage that a decoder would not: a changed link target, a leftover temporary file,
// a replaced neighbour. Tests that change process-wide settings, such as the umask or the file
// size limit, put them back before checking the result, because a failed ASSERT returns from the
// test at once.
class PngTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = temp_.path().string(); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // The names in the folder, hidden ones included.
  std::set<std::string> Entries(const std::string& folder = "") const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? dir_ : folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  // A file that cannot be opened gives an empty string, not an error, so a comparison with known
  // content also shows that the file exists.
  static std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // A picture that compresses badly, so its file is large and slow to write.
  static RgbImage Noise(int width, int height) {
    // The seed is fixed, so each run gets the same picture. The top byte of each step is taken
    // because the low bits of such a generator repeat after short periods, which would compress
    // well.
    RgbImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    uint32_t x = 12345;
    for (uint8_t& b : image.bytes) {
      x = x * 1103515245 + 12345;
      b = static_cast<uint8_t>(x >> 24);
    }
    return image;
  }

  support::TempFolder temp_;
  std::string dir_;
};

TEST_F(PngTest, RoundTripKeepsEveryByte) {
  RgbImage image{7, 5, {}};
  // The step 37 is odd, so the 105 values stay distinct modulo 256 and a swapped or lost byte
  // shows. Unequal sides reveal exchanged dimensions, and a row of 21 bytes would reveal padding
  // to a multiple of four.
  for (int i = 0; i < 7 * 5 * 3; ++i) image.bytes.push_back(static_cast<uint8_t>(i * 37 + 11));
  ASSERT_TRUE(WritePng(Path("a.png"), image).ok());
  RgbImage back;
  const platform::Status read = ReadPng(Path("a.png"), back);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.height, 5);
  EXPECT_EQ(back.bytes, image.bytes);
}

TEST_F(PngTest, WritesAWholeFrame) {
  auto frame = std::make_unique<machine::RgbFrame>();
  // Pixels lie row by row, three bytes each: 3 * (639 + 399 * 640) = 767997, the third byte from
  // the end of a 640 by 400 frame. Together with the green of the first pixel it pins both ends of
  // the picture and the channel order.
  frame->bytes[3 * (639 + 399 * 640)] = 200;  // the last pixel's red
  frame->bytes[1] = 17;
  ASSERT_TRUE(WritePng(Path("a.png"), *frame).ok());
  RgbImage back;
  ASSERT_TRUE(ReadPng(Path("a.png"), back).ok());
  ASSERT_EQ(back.width, 640);
  ASSERT_EQ(back.height, 400);
  EXPECT_EQ(back.At(639, 399), (machine::Rgb{200, 0, 0}));
  EXPECT_EQ(back.At(0, 0), (machine::Rgb{0, 17, 0}));
}

TEST_F(PngTest, FailuresAreValues) {
  RgbImage image{2, 2, std::vector<uint8_t>(12, 9)};
  ASSERT_TRUE(WritePng(Path("a.png"), image).ok());

  // Not a PNG; a PNG cut in the middle.
  std::ofstream(Path("bad.png")) << "hello, this is not a picture at all";
  {
    std::ifstream in(Path("a.png"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(Path("cut.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  for (const char* name : {"missing.png", "bad.png", "cut.png"}) {
    // Starts with a pixel in it, so the empty check below proves that a failed read clears the old
    // picture.
    RgbImage back{1, 1, {1, 2, 3}};
    const platform::Status result = ReadPng(Path(name), back);
    EXPECT_FALSE(result.ok()) << name;
    EXPECT_NE(result.error.find(name), std::string::npos) << result.error;
    EXPECT_TRUE(back.bytes.empty()) << name;
  }

  EXPECT_FALSE(WritePng(dir_ + "/no/such/dir/b.png", image).ok());
  // A 3 by 3 picture needs 27 bytes and gets 5. The next one has a byte count that agrees with its
  // size, 0, and is refused all the same.
  EXPECT_FALSE(WritePng(Path("b.png"), RgbImage{3, 3, std::vector<uint8_t>(5)}).ok());
  EXPECT_FALSE(WritePng(Path("b.png"), RgbImage{0, 0, {}}).ok());
}

TEST_F(PngTest, ASymbolicLinkAtTheNameIsReplacedAndItsTargetLeftAlone) {
  std::ofstream(Path("victim")) << "keep";
  std::filesystem::create_symlink(Path("victim"), Path("a.png"));
  const RgbImage image{2, 1, {1, 2, 3, 4, 5, 6}};
  ASSERT_TRUE(WritePng(Path("a.png"), image).ok());
  // is_symlink looks at the name itself without following it, so this tells a replaced link from
  // one written through.
  EXPECT_FALSE(std::filesystem::is_symlink(Path("a.png")));
  RgbImage back;
  ASSERT_TRUE(ReadPng(Path("a.png"), back).ok());
  EXPECT_EQ(back.bytes, image.bytes);
  EXPECT_EQ(Content(Path("victim")), "keep");
  EXPECT_EQ(Entries(), (std::set<std::string>{"a.png", "victim"}));
}

TEST_F(PngTest, AWrittenFileHasTheModeOfAnyNewFile) {
  const RgbImage image{1, 1, {9, 9, 9}};
  // A new file normally starts from 0666 less the mask: 022 leaves 0644 and 027 leaves 0640. The
  // second round writes over the 0644 file of the first, so it also shows that the old file's mode
  // is not carried over.
  for (const auto& [mask, mode] : {std::pair{022, 0644}, std::pair{027, 0640}}) {
    const mode_t old_mask = umask(mask);
    const platform::Status result = WritePng(Path("a.png"), image);
    umask(old_mask);
    ASSERT_TRUE(result.ok()) << result.error;
    struct stat st {};
    ASSERT_EQ(stat(Path("a.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(mode)) << std::oct << mask;
  }
}

// A reader polling the name sees the old picture or the new one, always whole.
TEST_F(PngTest, NoReaderSeesHalfAPicture) {
  const RgbImage old_image{1, 1, {1, 2, 3}};
  ASSERT_TRUE(WritePng(Path("a.png"), old_image).ok());
  const RgbImage image = Noise(1200, 1000);
  std::atomic<bool> done{false};
  int reads = 0;
  // This string and the read count are not atomic: the reader alone touches them while it runs,
  // and the test looks at them only after join.
  std::string bad_read;
  std::thread reader([&] {
    // The write may finish before the thread gets here, in which case nothing is read and the test
    // still passes.
    while (!done.load()) {
      RgbImage back;
      const platform::Status result = ReadPng(Path("a.png"), back);
      ++reads;
      if (!result.ok() || (back.bytes != old_image.bytes && back.bytes != image.bytes)) {
        bad_read = result.ok() ? "a picture neither old nor new" : result.error;
        return;
      }
    }
  });
  const platform::Status result = WritePng(Path("a.png"), image);
  done = true;
  reader.join();
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(bad_read, "") << "after " << reads << " reads";
  EXPECT_EQ(Entries(), std::set<std::string>{"a.png"});
}

// Each failure reports the name and leaves the folder as it was: no temporary file, and the
// picture already at the name untouched.
TEST_F(PngTest, AFailedWriteLeavesNothingBehind) {
  const RgbImage image = Noise(640, 400);
  const RgbImage old_image{1, 1, {1, 2, 3}};
  ASSERT_TRUE(WritePng(Path("a.png"), old_image).ok());
  const std::string old_bytes = Content(Path("a.png"));

  // The file outgrows what the process may write: the write fails halfway.
  {
    struct rlimit old_limit {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit limit = old_limit;
    // 65536 bytes is far below the 768000 of raw noise. Only the soft limit is lowered, so the
    // process can raise it again without privileges.
    limit.rlim_cur = 64 * 1024;
    // By default this signal ends the process when the limit is crossed; ignored, it lets the
    // write return an error instead.
    void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const platform::Status result = WritePng(Path("a.png"), image);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("a.png"), std::string::npos) << result.error;
    EXPECT_EQ(Content(Path("a.png")), old_bytes);
    EXPECT_EQ(Entries(), std::set<std::string>{"a.png"});
  }
  // The name is a folder: the finished file cannot take it.
  {
    std::filesystem::create_directory(Path("b.png"));
    // The file inside shows that the folder in the way is neither emptied nor replaced.
    std::ofstream(Path("b.png/inside")) << "x";
    const platform::Status result = WritePng(Path("b.png"), image);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("b.png"), std::string::npos) << result.error;
    EXPECT_EQ(result.error_number, EISDIR);
    EXPECT_EQ(Entries(), (std::set<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(Entries(Path("b.png")), std::set<std::string>{"inside"});
  }
  // A folder nobody may write in; a process that may write anyway (root) skips this.
  {
    // Read and search permission stay, so the folder can still be listed below.
    std::filesystem::create_directory(Path("locked"));
    std::filesystem::permissions(
        Path("locked"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (access(Path("locked").c_str(), W_OK) != 0) {
      const platform::Status result = WritePng(Path("locked/c.png"), image);
      EXPECT_FALSE(result.ok());
      EXPECT_NE(result.error.find("locked/c.png"), std::string::npos) << result.error;
      EXPECT_EQ(result.error_number, EACCES);
      EXPECT_TRUE(Entries(Path("locked")).empty());
    }
  }
}

TEST_F(PngTest, NewNamesCountOnAndNeverReplaceAnything) {
  // -3 is taken by a symbolic link, which must stay as it is.
  std::ofstream(Path("victim")) << "keep";
  const std::string base = Path("ondokei-20240102-030405");
  std::filesystem::create_symlink(Path("victim"), base + "-3.png");
  auto frame = std::make_unique<machine::RgbFrame>();
  std::vector<std::string> names;
  // The first picture takes the bare name, the second -2, and the third passes over the taken -3
  // to reach -4. Each has its own shade, so reading them back shows that no later picture
  // overwrote an earlier one.
  for (uint8_t shade : {10, 20, 30}) {
    frame->bytes[0] = shade;
    const platform::Result<std::string> saved = WriteNewPng(base, *frame);
    ASSERT_TRUE(saved.ok()) << saved.error();
    names.push_back(*saved);
  }
  EXPECT_EQ(names, (std::vector<std::string>{base + ".png", base + "-2.png", base + "-4.png"}));
  for (uint8_t shade : {10, 20, 30}) {
    RgbImage back;
    // Shades 10, 20 and 30 map to indexes 0, 1 and 2.
    ASSERT_TRUE(ReadPng(names[shade / 10 - 1], back).ok());
    EXPECT_EQ(back.At(0, 0).r, shade);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(base + "-3.png"));
  EXPECT_EQ(Content(Path("victim")), "keep");
  EXPECT_EQ(Entries().size(), 5u);  // three pictures, the link, its target: no temporary
}

}  // namespace
}  // namespace records
