// SPDX-License-Identifier: GPL-2.0-or-later
// Port selection on the page: COMn is the n-th box the user allowed the page to use (Web
// Serial), or the simulated box. There are no device files to look at.
#include "platform/port_discovery.h"

#include <string>

namespace platform {

PortMap ChoosePorts(const std::array<std::string, platform::kPortCount>& named, bool simulated,
                    const DeviceRoots&) {
  PortMap map;
  for (int n = 1; n <= platform::kPortCount; ++n) {
    PortChoice& choice = map[static_cast<size_t>(n - 1)];
    const std::string& name = named[static_cast<size_t>(n - 1)];
    if (!name.empty()) {
      choice = {PortChoice::Source::kOption, name};
    } else if (simulated) {
      choice = {PortChoice::Source::kSimulated, ""};
    } else {
      choice = {PortChoice::Source::kFound, "box " + std::to_string(n) + " chosen in the browser"};
    }
  }
  return map;
}

std::vector<std::string> PortMapLines(const PortMap& map) {
  std::vector<std::string> lines;
  for (int n = 1; n <= platform::kPortCount; ++n) {
    const PortChoice& choice = map[static_cast<size_t>(n - 1)];
    lines.push_back("COM" + std::to_string(n) + " = " +
                    (choice.source == PortChoice::Source::kSimulated
                         ? "the simulated box"
                         : PrintableDevice(choice.device)));
  }
  return lines;
}

}  // namespace platform
