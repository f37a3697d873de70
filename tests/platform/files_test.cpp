#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with its content at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "ondokei-files-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return path_ / name;
  }

 private:
  fs::path path_;
};

TEST(FindFileAnyCaseTest, ExactSpellingFirstThenByteOrder) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const fs::path& dir = folder.path();
  EXPECT_EQ(platform::FindFileAnyCase(dir, "ONDO.TXT"), dir / "ONDO.TXT");  // none: as asked
  folder.Write("ondo.txt", "");
  EXPECT_EQ(platform::FindFileAnyCase(dir, "ONDO.TXT"), dir / "ondo.txt");
  folder.Write("Ondo.Txt", "");
  EXPECT_EQ(platform::FindFileAnyCase(dir, "ONDO.TXT"), dir / "Ondo.Txt");
  EXPECT_EQ(platform::FindFileAnyCase(dir, "ondo.txt"), dir / "ondo.txt");
  folder.Write("ONDO.TXT", "");
  EXPECT_EQ(platform::FindFileAnyCase(dir, "ONDO.TXT"), dir / "ONDO.TXT");
  EXPECT_EQ(platform::FindFileAnyCase(dir, "ONDO.TX"), dir / "ONDO.TX");
  EXPECT_EQ(platform::FindFileAnyCase(dir / "missing", "A"), dir / "missing" / "A");
}

TEST(ReadWholeFileTest, BytesOrAnErrorNumber) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string bytes(
      "a\0b\r\n\x1a\xff"
      "end",
      9);
  const platform::FileBytes ok = platform::ReadWholeFile(folder.Write("data", bytes));
  EXPECT_EQ(ok.error, 0);
  EXPECT_EQ(ok.bytes, bytes);

  EXPECT_EQ(platform::ReadWholeFile(folder.path() / "missing").error, ENOENT);
  fs::create_directory(folder.path() / "folder");
  EXPECT_EQ(platform::ReadWholeFile(folder.path() / "folder").error, EISDIR);
  ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(platform::ReadWholeFile(folder.path() / "fifo").error, ENODEV);  // does not block

  const fs::path locked = folder.Write("locked", "x");
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  if (::geteuid() != 0) {  // root reads it all the same
    const platform::FileBytes denied = platform::ReadWholeFile(locked);
    EXPECT_EQ(denied.error, EACCES);
    EXPECT_TRUE(denied.bytes.empty());
  }
}

}  // namespace
