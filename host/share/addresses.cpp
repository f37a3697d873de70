// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/share/addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <fstream>
#include <sstream>

namespace share {
namespace {

// Finds the IPv4 addresses at which other devices can reach this machine and puts the likeliest
// first. MachineAddresses collects them from the interfaces that are up, has DefaultRouteInterface
// pick a name out of the kernel's routing table, and lets OrderAddresses arrange the list by that
// name. Those two work on their arguments alone, so they also run on made-up tables and lists.
constexpr unsigned kRouteUp = 0x1;  // RTF_UP

bool IsLoopback(std::string_view address) {
  return address.substr(0, 4) == "127.";
}

}  // namespace

std::string DefaultRouteInterface(std::string_view proc_net_route) {
  std::istringstream lines{std::string(proc_net_route)};
  std::string line;
  std::getline(lines, line);  // the column names
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string interface, destination, gateway, flags, refs, use, metric, mask;
    if (!(fields >> interface >> destination >> gateway >> flags >> refs >> use >> metric >>
          mask)) {
      continue;
    }
    unsigned flag_bits = 0;
    // The flags are hexadecimal text: "0003" gives 3, which has the up bit set.
    std::istringstream(flags) >> std::hex >> flag_bits;
    if (destination == "00000000" && mask == "00000000" && (flag_bits & kRouteUp)) {
      return interface;
    }
  }
  return {};
}

std::vector<std::string> OrderAddresses(const std::vector<InterfaceAddress>& addresses,
                                        std::string_view default_interface) {
  std::vector<std::string> first, others;
  for (const InterfaceAddress& entry : addresses) {
    if (IsLoopback(entry.address)) continue;
    // One address at most goes in front: for eth0 A, wlan0 B, wlan0 C with wlan0 as the default,
    // the result is B, A, C.
    if (!default_interface.empty() && entry.interface == default_interface && first.empty()) {
      first.push_back(entry.address);
    } else {
      others.push_back(entry.address);
    }
  }
  first.insert(first.end(), others.begin(), others.end());
  return first;
}

std::vector<std::string> MachineAddresses() {
  std::vector<InterfaceAddress> found;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
      // getifaddrs may list an interface with a null address, so that is tested before the family
      // is read.
      if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
      if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
      char text[INET_ADDRSTRLEN] = {};
      const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
      if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr) {
        found.push_back({entry->ifa_name, text});
      }
    }
    freeifaddrs(list);
  }
  // If this cannot be opened, the text stays empty, no default is found and the addresses keep the
  // order of getifaddrs.
  std::ifstream route("/proc/net/route");
  std::stringstream text;
  text << route.rdbuf();
  return OrderAddresses(found, DefaultRouteInterface(text.str()));
}

}  // namespace share
