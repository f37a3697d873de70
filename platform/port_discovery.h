#pragma once
// The host half of port selection: which device each of COM1..COM4 stands for.
//
// A port named by an option (--comN=PATH) is that device; with the simulated box, every
// other port is the simulated box. Otherwise the ports take the serial devices present, in
// this order:
// - USB serial adapters, by their stable names under DEV/serial/by-id/, sorted by name;
// - the built-in ports DEV/ttyS0, DEV/ttyS1, ... (in number order) that have a real UART.
// A port left over gets its old default DEV/ttyS(N-1), or, when a device found or named
// already took that one, the lowest DEV/ttySk still free. DEV is the device root, /dev
// except in tests (--dev-root=DIR).

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/port_provider.h"

namespace platform {

// Whether the built-in port `device` (a ttyS node) has a UART behind it.
using UartProbe = std::function<bool(const std::string& device)>;

// True when `device` opens and TIOCGSERIAL names a UART type other than PORT_UNKNOWN. A
// device that cannot be opened (no permission, say) counts as none.
bool HasUart(const std::string& device);

// The serial devices present under `dev_root`, in the order above, at most `limit` of them.
std::vector<std::string> FindSerialDevices(const std::filesystem::path& dev_root,
                                           const UartProbe& has_uart, size_t limit);

struct PortChoice {
  enum class Source { kOption, kFound, kDefault, kSimulated };
  Source source = Source::kDefault;
  std::string device;  // empty for the simulated box
};
using PortMap = std::array<PortChoice, platform::kPortCount>;

// The choice for every port. `named` are the --comN paths (empty: none). The device tree
// is looked at only when some port is neither named nor simulated.
PortMap ChoosePorts(const std::array<std::string, platform::kPortCount>& named, bool simulated,
                    const std::filesystem::path& dev_root, const UartProbe& has_uart = HasUart);

// One line per port: "COM1 = /dev/serial/by-id/usb-...", "COM2 = /dev/pts/3 (--com2)",
// "COM3 = /dev/ttyS2 (default)", "COM4 = the simulated box".
void SayPortMap(const PortMap& map, platform::Diagnostics& diagnostics);

}  // namespace platform
