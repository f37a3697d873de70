// SPDX-License-Identifier: GPL-2.0-or-later
#include "messages/port_failures.h"

#include <cerrno>
#include <system_error>

namespace messages {
namespace {

struct PortFailureRow {
  int errno_value;
  const MessageKind* kind;
};

// Every errno an open of a serial device is known to fail with, by what it means for the
// teacher. EBUSY also stands for another program's lock on the device (PosixSerial).
constexpr PortFailureRow kPortFailures[] = {
    {ENOENT, &says::kPortMissing},      {ENXIO, &says::kPortMissing},
    {ENODEV, &says::kPortMissing},      {EBUSY, &says::kPortBusy},
    {EACCES, &says::kPortNoPermission}, {EPERM, &says::kPortNoPermission},
    {ENOTTY, &says::kPortNotSerial},
};

// The device as a teacher knows it: the computer's own serial port or a USB one, with its
// path for whoever looks after the computer.
std::string TeachersDevice(const std::string& device) {
  const std::string_view path(device);
  if (path.starts_with("/dev/ttyS")) return TwoForms(device, "パソコンのシリアルポート " + device);
  if (path.starts_with("/dev/serial/") || path.starts_with("/dev/ttyUSB") ||
      path.starts_with("/dev/ttyACM")) {
    return TwoForms(device, "USB のシリアルポート " + device);
  }
  return device;
}

}  // namespace

const MessageKind& PortFailureKind(int errno_value) {
  for (const PortFailureRow& row : kPortFailures) {
    if (row.errno_value == errno_value) return *row.kind;
  }
  return says::kPortFailed;
}

void TellPortFailure(Diagnostics& diagnostics, const platform::PortFailure& failure) {
  diagnostics.Tell(PortFailureKind(failure.errno_value),
                   {"COM" + std::to_string(failure.port), TeachersDevice(failure.device),
                    std::generic_category().message(failure.errno_value)});
}

}  // namespace messages
