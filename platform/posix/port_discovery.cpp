// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/port_discovery.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <utility>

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

// The first line of a small sysfs file, or nothing when it cannot be read.
std::optional<std::string> FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  return line;
}

// The device numbers of the tty devices the kernel knows: the `dev` ("MAJOR:MINOR") of each
// SYS/class/tty/NAME.
using TtyNumbers = std::set<dev_t>;
TtyNumbers TtyNumbersOf(const fs::path& sys_root) {
  TtyNumbers numbers;
  (void)NamesIn(sys_root / "class" / "tty", [&](const fs::path& path, const std::string&) {
    const std::optional<std::string> dev = FirstLine(path / "dev");
    unsigned major_number = 0;
    unsigned minor_number = 0;
    if (dev && std::sscanf(dev->c_str(), "%u:%u", &major_number, &minor_number) == 2) {
      numbers.insert(makedev(major_number, minor_number));
    }
    return false;
  });
  return numbers;
}

// Whether `device` (its link followed) is a character device that the kernel lists as a
// tty. Looked at with stat(): a device is never opened to find out.
bool IsTty(const fs::path& device, const TtyNumbers& ttys) {
  struct stat st {};
  if (::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  return ttys.contains(st.st_rdev);
}

// Whether the built-in port NAME (ttySn) has a UART: the kernel's SYS/class/tty/NAME/type
// is the TIOCGSERIAL type, 0 (PORT_UNKNOWN) when no UART answered at its address.
bool HasUart(const fs::path& sys_root, const std::string& name) {
  const std::optional<std::string> type = FirstLine(sys_root / "class" / "tty" / name / "type");
  int number = 0;
  if (!type) return false;
  const char* end = type->data() + type->size();
  const auto [p, ec] = std::from_chars(type->data(), end, number);
  return ec == std::errc() && p == end && number != 0;
}

}  // namespace

std::vector<std::string> FindSerialDevices(const DeviceRoots& roots, size_t limit) {
  std::vector<std::string> devices;
  const TtyNumbers ttys = TtyNumbersOf(roots.sys);
  const fs::path by_id = roots.dev / "serial" / "by-id";
  // A name whose device has gone (a link left dangling), or that is no tty (a FIFO, a file,
  // a link to /dev/null), is no adapter.
  std::vector<std::string> adapters =
      NamesIn(by_id, [&](const fs::path& path, const std::string&) { return IsTty(path, ttys); });
  std::sort(adapters.begin(), adapters.end());
  for (const std::string& name : adapters) {
    if (devices.size() >= limit) return devices;
    devices.push_back((by_id / name).string());
  }

  std::vector<std::string> names = NamesIn(roots.dev, [](const fs::path&, const std::string& name) {
    return BuiltInPortNumber(name) >= 0;
  });
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return BuiltInPortNumber(a) < BuiltInPortNumber(b);
  });
  for (const std::string& name : names) {
    if (devices.size() >= limit) break;
    const fs::path device = roots.dev / name;
    if (IsTty(device, ttys) && HasUart(roots.sys, name)) devices.push_back(device.string());
  }
  return devices;
}

PortMap ChoosePorts(const std::array<std::string, platform::kPortCount>& named, bool simulated,
                    const DeviceRoots& roots) {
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
  const std::vector<std::string> found = FindSerialDevices(roots, map.size());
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
    std::string device = BuiltInPort(roots.dev, static_cast<int>(i));
    for (int k = 0; Taken(taken, device); ++k) device = BuiltInPort(roots.dev, k);
    map[i] = {PortChoice::Source::kDefault, device};
    taken.push_back(device);
  }
  return map;
}

std::vector<std::string> PortMapLines(const PortMap& map) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < map.size(); ++i) {
    const PortChoice& choice = map[i];
    std::string line = "COM" + std::to_string(i + 1) + " = ";
    switch (choice.source) {
      case PortChoice::Source::kOption:
        line += PrintableDevice(choice.device) + " (--com" + std::to_string(i + 1) + ")";
        break;
      case PortChoice::Source::kFound:
        line += PrintableDevice(choice.device);
        break;
      case PortChoice::Source::kDefault:
        line += PrintableDevice(choice.device) + " (default)";
        break;
      case PortChoice::Source::kSimulated:
        line += "the simulated box";
        break;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace platform
