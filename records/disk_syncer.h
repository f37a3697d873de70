// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Syncs files to the disk on a thread of its own, so that a slow disk never holds up the
// thread that asks: a sync is asked for and the asker goes on at once. Each file is handed
// over as a handle of its own (a duplicate of the asker's), kept open while it is synced.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/unique_fd.h"

namespace records {

class DiskSyncer final {
 public:
  // A sync that takes longer than this is slow.
  static constexpr std::chrono::milliseconds kSlow{1000};

  // The thread starts at the first sync asked for: a syncer that is never asked (a store
  // that keeps nothing, the page) has none.
  DiskSyncer() = default;
  // Syncs what was asked for and not yet synced, then ends the thread.
  ~DiskSyncer();
  DiskSyncer(const DiskSyncer&) = delete;
  DiskSyncer& operator=(const DiskSyncer&) = delete;

  // The file `fd` holds is to be synced: what was written to it before this call is on the
  // disk once a sync begun after it has ended. Asking again for a file already waiting asks
  // for nothing more.
  using File = std::shared_ptr<const platform::UniqueFd>;
  void Sync(File file);

  // Whether a sync has been slow: one that took longer than kSlow, or one under way for
  // longer than that.
  bool Slow() const;
  // The error number of the last sync that ended, when it was of `file` and failed; 0
  // when it worked, was of another file or none has ended.
  int LastError(const File& file) const;
  // How many syncs have ended, failed ones included.
  uint64_t Synced() const;

 private:
  void Work();
  // Syncs the first file waiting, the lock held on entry and on return (not while it syncs).
  void SyncNext(std::unique_lock<std::mutex>& lock);

  mutable std::mutex mutex_;
  std::condition_variable asked_;
  std::deque<File> waiting_;
  bool ending_ = false;
  bool syncing_ = false;
  std::chrono::steady_clock::time_point sync_began_;
  bool slow_ = false;
  std::weak_ptr<const platform::UniqueFd> last_file_;  // the last sync that ended, and how
  int last_error_ = 0;
  uint64_t synced_ = 0;
  std::thread thread_;
};

}  // namespace records
