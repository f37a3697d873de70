// SPDX-License-Identifier: GPL-2.0-or-later
// ppoll() for the web's C library, which has poll() only. The page has no device files, so
// the POSIX serial port never gets as far as waiting; this keeps it the same code.
#include <poll.h>
#include <signal.h>
#include <time.h>

#include <climits>

extern "C" int ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout,
                     const sigset_t*) {
  int millis = -1;
  if (timeout != nullptr) {
    const long long ms =
        static_cast<long long>(timeout->tv_sec) * 1000 + (timeout->tv_nsec + 999'999) / 1'000'000;
    millis = ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
  }
  return poll(fds, count, millis);
}
