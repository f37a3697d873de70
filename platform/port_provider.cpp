#include "platform/port_provider.h"

#include <cassert>
#include <cerrno>

#include "platform/posix_serial.h"

namespace platform {

PortProvider::PortProvider() {
  for (int n = 1; n <= kPortCount; ++n) At(n).device = "/dev/ttyS" + std::to_string(n - 1);
}

PortProvider::Slot& PortProvider::At(int n) {
  assert(n >= 1 && n <= kPortCount);
  return slots_[static_cast<size_t>(n - 1)];
}

const PortProvider::Slot& PortProvider::At(int n) const {
  assert(n >= 1 && n <= kPortCount);
  return slots_[static_cast<size_t>(n - 1)];
}

void PortProvider::SetDevice(int n, std::string device) {
  At(n).device = std::move(device);
}

void PortProvider::SetPort(int n, SerialPort& port) {
  At(n).port = &port;
}

SerialPort& PortProvider::Port(int n) {
  Slot& slot = At(n);
  if (slot.port == nullptr) {
    slot.owned = std::make_unique<PosixSerial>(
        [this, n](const std::string& device, int errno_value) { Opened(n, device, errno_value); });
    slot.port = slot.owned.get();
  }
  return *slot.port;
}

const std::string& PortProvider::Device(int n) const {
  return At(n).device;
}

void PortProvider::Opened(int n, const std::string& device, int errno_value) {
  Slot& slot = At(n);
  if (errno_value == 0) {
    slot.failure_said.clear();
    return;
  }
  const MessageKind* kind = &says::kPortFailed;
  switch (errno_value) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
      kind = &says::kPortMissing;
      break;
    case EBUSY:
      kind = &says::kPortBusy;
      break;
    case EACCES:
    case EPERM:
      kind = &says::kPortNoPermission;
      break;
    case ENOTTY:
      kind = &says::kPortNotSerial;
      break;
    default:
      break;
  }
  std::vector<std::string> values{"COM" + std::to_string(n), device,
                                  OpenFailureReason(errno_value)};
  std::string line = FillIn(kind->english, values);
  if (line == slot.failure_said) return;
  if (diagnostics_ != nullptr) diagnostics_->Tell(*kind, std::move(values));
  slot.failure_said = std::move(line);
}

std::string PortProvider::Where(int n) const {
  const Slot& slot = At(n);
  if (slot.port == nullptr || slot.port == slot.owned.get()) return slot.device;
  return "COM" + std::to_string(n);
}

std::string PortProvider::Name(int n) const {
  const Slot& slot = At(n);
  std::string name = "COM" + std::to_string(n);
  if (slot.port == nullptr || slot.port == slot.owned.get()) name += " (" + slot.device + ")";
  return name;
}

}  // namespace platform
