#pragma once
// The serial port of a POSIX system through termios: raw, 9600 baud, 8N1, the carrier line
// ignored, no flow control, no modem line waited for at open. Bytes 0..255 pass unchanged.
//
// Waits run on the real (steady) clock, since a real device answers in real time:
// - a send waits up to its clear-to-send wait, polling TIOCMGET. A device
//   without modem lines (a pseudo-terminal answers ENOTTY or EINVAL) counts as raised;
// - a read waits up to its timeout in ppoll;
// - dropping the input reads what is there without waiting.

#include <string>

#include "platform/clock.h"
#include "platform/serial_port.h"

namespace platform {

// Owns one file descriptor; closes it when destroyed or reset.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Puts the terminal `fd` into the port's mode (raw, 9600 8N1, CLOCAL, no flow control,
// reads return at once). Returns 0 or the errno of the failing call.
int SetRawSerialMode(int fd);

// The error number (serial_port.h) of an errno from opening a device.
int OpenErrorNumber(int errno_value);

class PosixSerial : public SerialPort {
 public:
  int Open(const std::string& device) override;
  int Reopen() override;
  void Close() override { fd_.Reset(); }
  bool IsOpen() const override { return fd_.Valid(); }
  int Send(uint8_t byte, Nanos clear_to_send_wait) override;
  ReadResult ReadByte(Nanos timeout) override;
  int DropInput() override;

 private:
  int WaitClearToSend(Nanos deadline);
  // Closes the port after a failed send or read and returns the error number for it.
  int Lost(int errno_value);

  UniqueFd fd_;
  std::string device_;
  bool has_modem_lines_ = true;
  SteadyClock clock_;
};

}  // namespace platform
