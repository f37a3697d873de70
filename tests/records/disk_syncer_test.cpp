// SPDX-License-Identifier: GPL-2.0-or-later
#include "records/disk_syncer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/temp_folder.h"

namespace records {
namespace {

using File = DiskSyncer::File;

File Own(int fd) {
  return std::make_shared<const platform::UniqueFd>(fd);
}

// Waits (a minute at most, for a busy machine) until `done` holds.
bool WaitFor(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

struct Handle {
  const char* what;
  std::function<int(const std::string& folder)> open;  // a new descriptor, or -1
  int error;                                           // what its sync says
};

// Each kind of handle is synced on the syncer's thread, which says how that went for that
// handle alone.
TEST(DiskSyncerTest, SaysHowEachHandlesSyncWent) {
  const Handle handles[] = {
      {"a file",
       [](const std::string& folder) {
         return ::open((folder + "/run.csv").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
       },
       0},
      {"a pipe",
       [](const std::string&) {
         int ends[2];
         if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
         ::close(ends[1]);
         return ends[0];
       },
       EINVAL},
  };
  support::TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  DiskSyncer syncer;
  const File other = Own(::open(temp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (const Handle& handle : handles) {
    SCOPED_TRACE(handle.what);
    File file = Own(handle.open(temp.path().string()));
    ASSERT_TRUE(file->Valid());
    if (handle.error == 0 && ::write(file->Get(), "0\n", 2) != 2) FAIL() << "cannot write";
    const uint64_t before = syncer.Synced();
    syncer.Sync(file);
    ASSERT_TRUE(WaitFor([&] { return syncer.Synced() > before; }));
    EXPECT_EQ(syncer.LastError(file), handle.error);
    EXPECT_EQ(syncer.LastError(other), 0);
    EXPECT_EQ(syncer.LastError(nullptr), 0);
  }
}

// A handle the syncer was asked to sync is open until it is synced, even when the asker
// lets go of it at once; and one that failed is no longer said to once another is synced.
TEST(DiskSyncerTest, AHandleLetGoIsSyncedAllTheSame) {
  support::TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  DiskSyncer syncer;
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ::close(ends[1]);
  File pipe = Own(ends[0]);
  syncer.Sync(pipe);
  const std::weak_ptr<const platform::UniqueFd> pipe_seen = pipe;
  ASSERT_TRUE(WaitFor([&] { return syncer.Synced() >= 1; }));
  EXPECT_EQ(syncer.LastError(pipe), EINVAL);

  File file = Own(::open((temp.path() / "run.csv").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  ASSERT_TRUE(file->Valid());
  const int number = file->Get();
  syncer.Sync(file);
  std::weak_ptr<const platform::UniqueFd> seen = file;
  file.reset();
  // Handed over, the descriptor is not closed (and so not taken by another file) until the
  // syncer has done with it: its sync is of the file, not of some other descriptor.
  ASSERT_TRUE(WaitFor([&] { return syncer.Synced() >= 2; }));
  EXPECT_TRUE(WaitFor([&] { return seen.expired(); }));
  EXPECT_EQ(::fcntl(number, F_GETFD), -1);  // closed by the syncer once synced
  EXPECT_EQ(syncer.LastError(pipe), 0);     // the last sync was of another handle
  EXPECT_FALSE(pipe_seen.expired());
}

}  // namespace
}  // namespace records
