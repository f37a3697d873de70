// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The machine's IPv4 addresses that a pupil's tablet may reach the share at: the first one
// of the interface that holds the default route, then every other non-loopback one.

#include <string>
#include <string_view>
#include <vector>

namespace share {

struct InterfaceAddress {
  std::string interface;  // "wlan0"
  std::string address;    // "192.168.1.23"
};

// The interface of the default route in the text of /proc/net/route (the first route to
// 0.0.0.0 with mask 0.0.0.0 that is up), or the empty text.
std::string DefaultRouteInterface(std::string_view proc_net_route);

// `addresses` ordered for showing: the default route's interface's first, the others after
// in their order; loopback ones dropped.
std::vector<std::string> OrderAddresses(const std::vector<InterfaceAddress>& addresses,
                                        std::string_view default_interface);

// The machine's addresses so ordered (getifaddrs and /proc/net/route); empty when it has
// none but loopback.
std::vector<std::string> MachineAddresses();

}  // namespace share
