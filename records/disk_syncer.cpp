// SPDX-License-Identifier: GPL-2.0-or-later
#include "records/disk_syncer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace records {

DiskSyncer::~DiskSyncer() {
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    ending_ = true;
  }
  asked_.notify_one();
  thread_.join();
}

void DiskSyncer::Sync(File file) {
  if (file == nullptr || !file->Valid()) return;
  {
    std::lock_guard lock(mutex_);
    if (std::find(waiting_.begin(), waiting_.end(), file) != waiting_.end()) return;
    waiting_.push_back(std::move(file));
#ifdef __EMSCRIPTEN__
  }
  // The page is built without threads (and its files are in memory): the sync is done here.
  std::unique_lock lock(mutex_);
  while (!waiting_.empty()) SyncNext(lock);
#else
    if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
  }
  asked_.notify_one();
#endif
}

bool DiskSyncer::Slow() const {
  std::lock_guard lock(mutex_);
  return slow_ || (syncing_ && std::chrono::steady_clock::now() - sync_began_ > kSlow);
}

int DiskSyncer::LastError(const File& file) const {
  std::lock_guard lock(mutex_);
  // Compared by owner: a file closed since keeps its place, so no new one is taken for it.
  const bool same = !last_file_.owner_before(file) && !file.owner_before(last_file_);
  return file != nullptr && same ? last_error_ : 0;
}

uint64_t DiskSyncer::Synced() const {
  std::lock_guard lock(mutex_);
  return synced_;
}

void DiskSyncer::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    asked_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
    if (waiting_.empty()) return;  // ending, with everything asked for synced
    SyncNext(lock);
  }
}

void DiskSyncer::SyncNext(std::unique_lock<std::mutex>& lock) {
  File file = std::move(waiting_.front());
  waiting_.pop_front();
  syncing_ = true;
  sync_began_ = std::chrono::steady_clock::now();
  lock.unlock();
  int error = 0;
  while (::fdatasync(file->Get()) != 0) {
    if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  const auto ended = std::chrono::steady_clock::now();
  std::weak_ptr<const platform::UniqueFd> synced = file;
  file.reset();  // closed here where it was the last handle, not while the others wait
  lock.lock();
  syncing_ = false;
  if (ended - sync_began_ > kSlow) slow_ = true;
  last_file_ = std::move(synced);
  last_error_ = error;
  ++synced_;
}

}  // namespace records
