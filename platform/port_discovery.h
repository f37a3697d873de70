// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The host half of port selection: which device each of COM1..COM4 stands for.
//
// A port named by an option (--comN=PATH) is that device; with the simulated box, every
// other port is the simulated box. Otherwise the ports take the serial devices present, in
// this order:
// - USB serial adapters, by their stable names under DEV/serial/by-id/, sorted by name;
// - the built-in ports DEV/ttyS0, DEV/ttyS1, ... (in number order) that have a real UART.
// Only tty devices count: character devices whose major and minor numbers the kernel lists
// under SYS/class/tty. Finding them opens no device (opening a port raises its modem lines):
// each is looked at with stat(), and a UART's type is read from SYS/class/tty/ttySn/type.
// A port left over gets its old default DEV/ttyS(N-1), or, when a device found or named
// already took that one, the lowest DEV/ttySk still free. DEV is the device root and SYS
// the sysfs root, /dev and /sys except in tests (--dev-root=DIR, --sys-root=DIR).

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/port_provider.h"

namespace platform {

// Where ports are looked for.
struct DeviceRoots {
  std::filesystem::path dev = "/dev";
  std::filesystem::path sys = "/sys";
};

// The serial devices present, in the order above, at most `limit` of them.
std::vector<std::string> FindSerialDevices(const DeviceRoots& roots, size_t limit);

struct PortChoice {
  enum class Source { kOption, kFound, kDefault, kSimulated };
  Source source = Source::kDefault;
  std::string device;  // empty for the simulated box
};
using PortMap = std::array<PortChoice, platform::kPortCount>;

// The choice for every port. `named` are the --comN paths (empty: none). The device tree
// is looked at only when some port is neither named nor simulated.
PortMap ChoosePorts(const std::array<std::string, platform::kPortCount>& named, bool simulated,
                    const DeviceRoots& roots);

// One line per port, for the logs: "COM1 = /dev/serial/by-id/usb-...", "COM2 = /dev/pts/3
// (--com2)", "COM3 = /dev/ttyS2 (default)", "COM4 = the simulated box". Device names are
// printed as PrintableDevice gives them.
std::vector<std::string> PortMapLines(const PortMap& map);

}  // namespace platform
