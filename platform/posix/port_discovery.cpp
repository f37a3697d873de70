#include "platform/port_discovery.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/posix_serial.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The names in `dir` that `keep` accepts; none when the folder is missing or unreadable.
template <typename Keep>
std::vector<std::string> NamesIn(const fs::path& dir, Keep keep) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (keep(it->path(), name)) names.push_back(std::move(name));
  }
  return names;
}

// The n of a name "ttySn", or -1.
int BuiltInPortNumber(const std::string& name) {
  constexpr std::string_view kPrefix = "ttyS";
  if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0) return -1;
  int n = -1;
  const char* end = name.data() + name.size();
  const auto [p, ec] = std::from_chars(name.data() + kPrefix.size(), end, n);
  return ec == std::errc() && p == end ? n : -1;
}

bool Taken(const std::vector<std::string>& taken, const std::string& device) {
  return std::find(taken.begin(), taken.end(), device) != taken.end();
}

std::string BuiltInPort(const fs::path& dev_root, int n) {
  return (dev_root / ("ttyS" + std::to_string(n))).string();
}

}  // namespace

bool HasUart(const std::string& device) {
  const platform::UniqueFd fd(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.Valid()) return false;
  serial_struct info{};
  if (::ioctl(fd.Get(), TIOCGSERIAL, &info) != 0) return false;
  return info.type != PORT_UNKNOWN;
}

std::vector<std::string> FindSerialDevices(const fs::path& dev_root, const UartProbe& has_uart,
                                           size_t limit) {
  std::vector<std::string> devices;
  const fs::path by_id = dev_root / "serial" / "by-id";
  // A name whose device has gone (a link left dangling) is no adapter.
  std::vector<std::string> adapters = NamesIn(by_id, [](const fs::path& path, const std::string&) {
    std::error_code ec;
    return fs::exists(path, ec);
  });
  std::sort(adapters.begin(), adapters.end());
  for (const std::string& name : adapters) {
    if (devices.size() >= limit) return devices;
    devices.push_back((by_id / name).string());
  }

  std::vector<std::string> names = NamesIn(dev_root, [](const fs::path&, const std::string& name) {
    return BuiltInPortNumber(name) >= 0;
  });
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return BuiltInPortNumber(a) < BuiltInPortNumber(b);
  });
  for (const std::string& name : names) {
    if (devices.size() >= limit) break;
    std::string device = (dev_root / name).string();
    if (has_uart(device)) devices.push_back(std::move(device));
  }
  return devices;
}

PortMap ChoosePorts(const std::array<std::string, platform::kPortCount>& named, bool simulated,
                    const fs::path& dev_root, const UartProbe& has_uart) {
  PortMap map;
  std::vector<std::string> taken;
  bool left_over = false;
  for (size_t i = 0; i < map.size(); ++i) {
    if (!named[i].empty()) {
      map[i] = {PortChoice::Source::kOption, named[i]};
      taken.push_back(named[i]);
    } else if (simulated) {
      map[i] = {PortChoice::Source::kSimulated, ""};
    } else {
      left_over = true;
    }
  }
  if (!left_over) return map;

  // Every port is free or named, so kPortCount devices are enough even when named ones
  // are among them.
  const std::vector<std::string> found = FindSerialDevices(dev_root, has_uart, map.size());
  auto next = found.begin();
  for (size_t i = 0; i < map.size(); ++i) {
    if (!named[i].empty()) continue;
    while (next != found.end() && Taken(taken, *next)) ++next;
    if (next == found.end()) break;
    map[i] = {PortChoice::Source::kFound, *next};
    taken.push_back(*next++);
  }
  for (size_t i = 0; i < map.size(); ++i) {
    if (!named[i].empty() || map[i].source == PortChoice::Source::kFound) continue;
    // The old default, else the lowest ttySk that is still free.
    std::string device = BuiltInPort(dev_root, static_cast<int>(i));
    for (int k = 0; Taken(taken, device); ++k) device = BuiltInPort(dev_root, k);
    map[i] = {PortChoice::Source::kDefault, device};
    taken.push_back(device);
  }
  return map;
}

void SayPortMap(const PortMap& map, platform::Diagnostics& diagnostics) {
  for (size_t i = 0; i < map.size(); ++i) {
    const PortChoice& choice = map[i];
    std::string line = "COM" + std::to_string(i + 1) + " = ";
    switch (choice.source) {
      case PortChoice::Source::kOption:
        line += choice.device + " (--com" + std::to_string(i + 1) + ")";
        break;
      case PortChoice::Source::kFound:
        line += choice.device;
        break;
      case PortChoice::Source::kDefault:
        line += choice.device + " (default)";
        break;
      case PortChoice::Source::kSimulated:
        line += "the simulated box";
        break;
    }
    diagnostics.Say(line);
  }
}

}  // namespace platform
