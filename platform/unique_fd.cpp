// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/unique_fd.h"

#include <unistd.h>

namespace platform {

void UniqueFd::Reset(int fd) {
  if (fd_ >= 0) {
    // Nothing useful can follow a failed close on Linux: the descriptor is released anyway
    // and retrying could close a descriptor that another open has reused.
    (void)::close(fd_);
  }
  fd_ = fd;
}

}  // namespace platform
