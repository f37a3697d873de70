// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The folder's file `name` with `bytes` in it.
fs::path Written(const support::TempFolder& folder, const std::string& name,
                 const std::string& bytes) {
  // A failed write is only recorded, not fatal, so the path comes back either way and the caller's
  // own checks still run.
  EXPECT_TRUE(folder.Write(name, bytes)) << name;
  return folder.path() / name;
}

TEST(FindFileAnyCaseTest, ExactSpellingFirstThenByteOrder) {
  support::TempFolder folder;
  // With an empty path, every name below would resolve against the working directory, so the test
  // stops here.
  ASSERT_FALSE(folder.path().empty());
  const fs::path& dir = folder.path();
  EXPECT_EQ(platform::FindFileAnyCase(dir, "ONDO.TXT"), dir / "ONDO.TXT");  // none: as asked
  folder.Write("ondo.txt", "");
  EXPECT_EQ(platform::FindFileAnyCase(dir, "ONDO.TXT"), dir / "ondo.txt");
  folder.Write("Ondo.Txt", "");
  // Neither file is spelled as asked, so byte order decides: 'O' (0x4F) sorts before 'o' (0x6F),
  // which puts Ondo.Txt first.
  EXPECT_EQ(platform::FindFileAnyCase(dir, "ONDO.TXT"), dir / "Ondo.Txt");
  // An exact spelling wins even though Ondo.Txt sorts before it.
  EXPECT_EQ(platform::FindFileAnyCase(dir, "ondo.txt"), dir / "ondo.txt");
  folder.Write("ONDO.TXT", "");
  EXPECT_EQ(platform::FindFileAnyCase(dir, "ONDO.TXT"), dir / "ONDO.TXT");
  // Only case may differ: a name that is merely the start of an existing one does not match.
  EXPECT_EQ(platform::FindFileAnyCase(dir, "ONDO.TX"), dir / "ONDO.TX");
  EXPECT_EQ(platform::FindFileAnyCase(dir / "missing", "A"), dir / "missing" / "A");
}

TEST(ReadWholeFileTest, BytesOrAnErrorNumberAndItsReason) {
  support::TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  // The explicit length carries the bytes past the embedded NUL, and the literal is split because
  // the 'e' would otherwise be read as another hex digit of \xff.
  const std::string bytes(
      "a\0b\r\n\x1a\xff"
      "end",
      9);
  const platform::Result<std::string> ok = platform::ReadWholeFile(Written(folder, "data", bytes));
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(*ok, bytes);

  fs::create_directory(folder.path() / "folder");
  // Nothing opens this FIFO for writing, so an ordinary blocking open for reading would hang the
  // test.
  ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
  const struct {
    const char* name;
    int error_number;
    const char* error;
  } cases[] = {
      {"missing", ENOENT, "no such file"},
      {"folder", EISDIR, "not a regular file"},
      {"fifo", ENODEV, "not a regular file"},  // does not block
  };
  for (const auto& c : cases) {
    const platform::Result<std::string> failed = platform::ReadWholeFile(folder.path() / c.name);
    ASSERT_FALSE(failed.ok()) << c.name;
    // The folder and the FIFO share one reason text, so only the number tells them apart.
    EXPECT_EQ(failed.status().error_number, c.error_number) << c.name;
    EXPECT_EQ(failed.error(), c.error) << c.name;
  }

  const fs::path locked = Written(folder, "locked", "x");
  // The mode is dropped after the write, since mode 0 denies even the owner.
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  if (::geteuid() != 0) {  // root reads it all the same
    const platform::Result<std::string> denied = platform::ReadWholeFile(locked);
    ASSERT_FALSE(denied.ok());
    EXPECT_EQ(denied.status().error_number, EACCES);
  }
}

}  // namespace
