// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/port_provider.h"

#include <cassert>

#include "platform/posix_serial.h"

namespace platform {
namespace {

// The length of the UTF-8 sequence at the start of `s` (2 to 4 bytes, no overlong form, no
// surrogate), or 0.
size_t Utf8Sequence(std::string_view s) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  uint32_t code = 0;
  // C0 and C1 could only start overlong two-byte forms, and F5 and above would pass U+10FFFF, so
  // neither counts as a lead byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  // Indexed by length: the smallest code point that needs that many bytes. E0 80 AF decodes to
  // 0x2F, below 0x800, so it is refused as overlong.
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string PrintableDevice(std::string_view device) {
  std::string out;
  while (!device.empty()) {
    const auto c = static_cast<unsigned char>(device.front());
    size_t take = 1;
    // A result of 0 marks a broken sequence. Only its first byte is then escaped, and decoding
    // starts afresh at the next one.
    if (c >= 0x80) take = Utf8Sequence(device);
    // The backslash is escaped too, so that a name holding the text \x41 prints as \x5cx41 and
    // can't pass for an escaped byte.
    if (take > 0 && c >= 0x20 && c != 0x7F && c != '\\') {
      out.append(device.substr(0, take));
      device.remove_prefix(take);
      continue;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xFu];
    device.remove_prefix(1);
  }
  return out;
}

PortProvider::PortProvider(FailureObserver observer) : failure_observer_(std::move(observer)) {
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

// Changes the name only; a port already made is neither closed nor reopened here.
void PortProvider::SetDevice(int n, std::string device) {
  At(n).device = std::move(device);
}

void PortProvider::SetPort(int n, SerialPort& port, std::string where) {
  At(n).port = &port;
  At(n).where = std::move(where);
}

SerialPort& PortProvider::Port(int n) {
  Slot& slot = At(n);
  if (slot.port == nullptr) {
    // The callback holds `this`, so the provider must stay at its address while the port can still
    // be opened.
    slot.owned = std::make_unique<PosixSerial>(
        [this, n](const std::string& device, int errno_value) { Opened(n, device, errno_value); });
    slot.port = slot.owned.get();
  }
  return *slot.port;
}

const std::string& PortProvider::Device(int n) const {
  return At(n).device;
}

// Compares each failure with the last one told: ENOENT, ENOENT, EACCES on one device reach the
// observer twice.
void PortProvider::Opened(int n, const std::string& device, int errno_value) {
  Slot& slot = At(n);
  PortFailure failure{n, PrintableDevice(device), errno_value};
  if (errno_value == 0) {
    // Storing errno 0 makes the next failure differ, so the same error is told again after a
    // successful open.
    slot.failure_told = std::move(failure);
    return;
  }
  if (failure.errno_value == slot.failure_told.errno_value &&
      failure.device == slot.failure_told.device) {
    return;
  }
  if (failure_observer_) failure_observer_(failure);
  // Comes after the observer call, since the move empties `failure`.
  slot.failure_told = std::move(failure);
}

std::string PortProvider::Where(int n) const {
  const Slot& slot = At(n);
  // A null port is a POSIX port not yet made, so it is named by its device as well.
  if (slot.port == nullptr || slot.port == slot.owned.get()) return PrintableDevice(slot.device);
  return slot.where.empty() ? "COM" + std::to_string(n) : slot.where;
}

std::string PortProvider::Name(int n) const {
  const Slot& slot = At(n);
  std::string name = "COM" + std::to_string(n);
  if (slot.port == nullptr || slot.port == slot.owned.get()) {
    name += " (" + PrintableDevice(slot.device) + ")";
  }
  return name;
}

}  // namespace platform
