// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The most heap that a piece of code holds at once, for tests that bound what a procedure
// keeps alive. The test program has its operator new and delete replaced by counting ones
// (plain malloc and free underneath), on every thread.

#include <cstddef>

namespace support {

// Measures from its construction on.
class HeapPeak {
 public:
  HeapPeak();
  // The most bytes live at once since the construction, beyond those live at it.
  std::size_t Rise() const;

 private:
  std::size_t start_;
};

}  // namespace support
