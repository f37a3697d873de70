// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/posix_serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {
namespace {

// How often the clear-to-send line is looked at while a send waits for it.
constexpr Nanos kClearToSendPoll = 2 * kNanosPerMilli;

timespec ToTimespec(Nanos d) {
  if (d < 0) d = 0;
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(d / 1'000'000'000);
  ts.tv_nsec = static_cast<long>(d % 1'000'000'000);
  return ts;
}

// Waits until `fd` shows one of `events` or the deadline passes. Returns the revents (0 on
// timeout), or -errno when ppoll itself fails.
int WaitFor(int fd, short events, Nanos deadline, const Clock& clock) {
  for (;;) {
    pollfd p{fd, events, 0};
    const timespec ts = ToTimespec(deadline - clock.Now());
    const int r = ppoll(&p, 1, &ts, nullptr);
    if (r > 0) return p.revents;
    if (r < 0 && errno != EINTR) return -errno;
    if (r == 0 && clock.Now() >= deadline) return 0;
  }
}

}  // namespace

int SetRawSerialMode(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return errno;
  cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (cfsetispeed(&t, B9600) != 0) return errno;
  if (cfsetospeed(&t, B9600) != 0) return errno;
  if (tcsetattr(fd, TCSANOW, &t) != 0) return errno;
  return 0;
}

int OpenErrorNumber(int errno_value) {
  switch (errno_value) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTTY:  // a file or device that is no terminal
    case EIO:     // a device in the middle of going away
      return kDeviceUnavailable;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EROFS:
      return kPermissionDenied;
    default:
      return kPathAccessError;
  }
}

int PosixSerial::OpenDevice(const std::string& device) {
  UniqueFd fd(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.Valid()) return errno;
  // The lock comes before the settings, so that a device in another program's use keeps
  // them. A file system without locks leaves the device unlocked.
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return EBUSY;
    if (errno != ENOLCK && errno != EINVAL && errno != ENOSYS) return errno;
  }
  if (const int e = SetRawSerialMode(fd.Get()); e != 0) return e;
  // Bytes left over from an earlier user of the device are not this session's replies.
  if (tcflush(fd.Get(), TCIOFLUSH) != 0) return errno;
  fd_ = std::move(fd);
  return 0;
}

int PosixSerial::Open(const std::string& device) {
  Close();
  device_ = device;
  has_modem_lines_ = true;
  const int e = OpenDevice(device);
  if (observer_) observer_(device, e);
  return e == 0 ? 0 : OpenErrorNumber(e);
}

int PosixSerial::Reopen() {
  if (device_.empty()) return kChannelNotOpen;
  return Open(std::string(device_));
}

int PosixSerial::Lost(int errno_value) {
  Close();
  return errno_value == EBADF ? kChannelNotOpen : kDeviceIoError;
}

int PosixSerial::WaitClearToSend(Nanos deadline) {
  while (has_modem_lines_) {
    int lines = 0;
    if (ioctl(fd_.Get(), TIOCMGET, &lines) != 0) {
      if (errno == ENOTTY || errno == EINVAL) {
        has_modem_lines_ = false;  // no modem lines at all: nothing to wait for
        break;
      }
      if (errno == EINTR) continue;
      return Lost(errno);
    }
    if (lines & TIOCM_CTS) break;
    const Nanos now = clock_.Now();
    if (now >= deadline) return kDeviceTimeout;
    clock_.SleepUntil(std::min(now + kClearToSendPoll, deadline));
  }
  return 0;
}

int PosixSerial::Send(uint8_t byte, Nanos clear_to_send_wait) {
  if (!IsOpen()) return kChannelNotOpen;
  const Nanos deadline = clock_.Now() + clear_to_send_wait;
  if (const int e = WaitClearToSend(deadline); e != 0) return e;
  for (;;) {
    const ssize_t n = ::write(fd_.Get(), &byte, 1);
    if (n == 1) return 0;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The output queue is full: the line is held up like a missing clear-to-send.
      const int revents = WaitFor(fd_.Get(), POLLOUT, deadline, clock_);
      if (revents < 0) return Lost(-revents);
      if (revents == 0) return kDeviceTimeout;
      if (revents & POLLNVAL) return Lost(EBADF);
      if ((revents & (POLLHUP | POLLERR)) && !(revents & POLLOUT)) return Lost(EIO);
      continue;
    }
    return Lost(n < 0 ? errno : EIO);
  }
}

ReadResult PosixSerial::ReadByte(Nanos timeout) {
  if (!IsOpen()) return {.byte = std::nullopt, .error = kChannelNotOpen};
  const Nanos deadline = clock_.Now() + timeout;
  for (;;) {
    const int revents = WaitFor(fd_.Get(), POLLIN, deadline, clock_);
    if (revents == 0) return {};
    if (revents < 0) return {.byte = std::nullopt, .error = Lost(-revents)};
    if (revents & POLLNVAL) return {.byte = std::nullopt, .error = Lost(EBADF)};
    if (revents & POLLIN) {
      uint8_t byte = 0;
      const ssize_t n = ::read(fd_.Get(), &byte, 1);
      if (n == 1) return {.byte = byte, .error = 0};
      if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      // End of file on a terminal is a hang-up.
      return {.byte = std::nullopt, .error = Lost(n < 0 ? errno : EIO)};
    }
    // A hang-up or error without data to read.
    return {.byte = std::nullopt, .error = Lost(EIO)};
  }
}

int PosixSerial::DropInput() {
  int dropped = 0;
  while (IsOpen()) {
    uint8_t bytes[4096];
    const ssize_t n = ::read(fd_.Get(), bytes, sizeof bytes);
    if (n > 0) {
      dropped += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Nothing more to read. A hang-up that reads as end of file here is found by the next
    // send or read, which report it.
    if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) break;
    (void)Lost(errno);
  }
  return dropped;
}

}  // namespace platform
