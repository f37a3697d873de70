// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/core/heap_peak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Each block taken through the operators below adds its usable size to one counter, and a second
// counter holds the highest total reached. HeapPeak reads both. Measure one piece of code at a
// time, since constructing a HeapPeak resets the shared peak.
std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

void* Allocate(std::size_t size) {
  // malloc(0) may return null, which operator new would report as a failure.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) return nullptr;
  const std::size_t live = live_bytes += ::malloc_usable_size(p);
  std::size_t peak = peak_bytes.load();
  // A failed exchange reloads peak, so the loop ends once another thread has stored more.
  while (live > peak && !peak_bytes.compare_exchange_weak(peak, live)) {
  }
  return p;
}

void Release(void* p) {
  if (p == nullptr) return;
  // Read before the free, while the block is still valid.
  live_bytes -= ::malloc_usable_size(p);
  std::free(p);
}

}  // namespace

// The array and sized forms of the standard library call these.
void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  Release(p);
}

namespace support {

HeapPeak::HeapPeak() : start_(live_bytes.load()) {
  peak_bytes = start_;
}

std::size_t HeapPeak::Rise() const {
  const std::size_t peak = peak_bytes.load();
  return peak > start_ ? peak - start_ : 0;
}

}  // namespace support
