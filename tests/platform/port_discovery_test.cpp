// SPDX-License-Identifier: GPL-2.0-or-later
// Which device each COM port stands for, over a device tree and a sysfs tree of the test's
// own: USB adapters by their by-id names, then the built-in ports that sysfs says have a
// UART, then the old defaults; and the lines that list the choice on standard error.

#include "platform/port_discovery.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/pty_server.h"
#include "tests/support/byte_box.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A device tree and a sysfs tree in a fresh folder. Adapters are by-id links; a tty is a
// pseudo-terminal of the test's own that the sysfs tree lists under class/tty, so that it is
// a character device the kernel would call a tty; built-in ports are such ttys whose sysfs
// type says whether a UART is there.
class DeviceTree {
 public:
  // What a by-id link leads to.
  enum class Node { kTty, kFifo, kFile, kNull, kGone };

  DeviceTree() {
    fs::create_directories(dev() / "serial" / "by-id");
    fs::create_directories(root_ / "sys" / "class" / "tty");
  }
  fs::path dev() const { return root_ / "dev"; }
  platform::DeviceRoots roots() const { return {dev(), root_ / "sys"}; }

  void Adapter(const std::string& name, Node node = Node::kTty) {
    const std::string tty = "ttyUSB" + std::to_string(adapters_++);
    std::string target;
    switch (node) {
      case Node::kTty:
        target = Tty(tty);
        break;
      case Node::kFifo:
        target = (dev() / tty).string();
        EXPECT_EQ(::mkfifo(target.c_str(), 0600), 0);
        break;
      case Node::kFile:
        target = (dev() / tty).string();
        std::ofstream(target) << "";
        break;
      case Node::kNull:
        target = "/dev/null";
        break;
      case Node::kGone:
        target = (dev() / tty).string();
        break;
    }
    fs::create_symlink(target, dev() / "serial" / "by-id" / name);
  }
  // A ttyS node; `type` is what sysfs says of its UART ("4" a 16550A, "0" none), nothing for
  // no type file.
  void BuiltIn(const std::string& name, std::optional<std::string> type) {
    fs::create_symlink(Tty(name), dev() / name);
    if (type) std::ofstream(root_ / "sys" / "class" / "tty" / name / "type") << *type << "\n";
  }
  void BuiltIn(const std::string& name, bool has_uart) {
    BuiltIn(name, std::optional<std::string>(has_uart ? "4" : "0"));
  }
  // The lines said for `map`, with the device tree's root written as DEV.
  std::vector<std::string> Lines(const platform::PortMap& map) const {
    std::vector<std::string> lines = platform::PortMapLines(map);
    for (std::string& line : lines) {
      const size_t at = line.find(dev().string());
      if (at != std::string::npos) line.replace(at, dev().string().size(), "DEV");
    }
    return lines;
  }

 private:
  // A new pseudo-terminal listed under class/tty as `name`; returns its path.
  std::string Tty(const std::string& name) {
    auto& pty =
        ptys_.emplace_back(std::make_unique<sim::PseudoTerminal>(support::MakePseudoTerminal()));
    struct stat st {};
    EXPECT_EQ(::stat(pty->path.c_str(), &st), 0);
    const fs::path entry = root_ / "sys" / "class" / "tty" / name;
    fs::create_directories(entry);
    std::ofstream(entry / "dev") << major(st.st_rdev) << ":" << minor(st.st_rdev) << "\n";
    return pty->path;
  }

  support::TempFolder folder_;
  const fs::path root_ = folder_.path();
  int adapters_ = 0;
  std::vector<std::unique_ptr<sim::PseudoTerminal>> ptys_;
};

TEST(PortDiscoveryTest, PortsTakeTheDevicesFoundInOrder) {
  using Named = std::array<std::string, platform::kPortCount>;
  struct Case {
    const char* name;
    std::vector<std::string> adapters;                   // by-id names, in the order made
    std::vector<std::pair<std::string, bool>> built_in;  // ttyS nodes and their UART
    Named named;
    std::vector<std::string> lines;
  } cases[] = {
      {"USB only",
       {"usb-FTDI_FT232R_USB_UART_A1-if00-port0"},
       {{"ttyS0", false}, {"ttyS1", false}, {"ttyS2", false}, {"ttyS3", false}},
       {},
       {"COM1 = DEV/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0",
        "COM2 = DEV/ttyS1 (default)", "COM3 = DEV/ttyS2 (default)", "COM4 = DEV/ttyS3 (default)"}},
      {"several USB, sorted by name",
       {"usb-Prolific_USB-Serial-if00-port0", "usb-FTDI_B-if00-port0", "usb-1a86_USB_Serial-if00"},
       {},
       {},
       {"COM1 = DEV/serial/by-id/usb-1a86_USB_Serial-if00",
        "COM2 = DEV/serial/by-id/usb-FTDI_B-if00-port0",
        "COM3 = DEV/serial/by-id/usb-Prolific_USB-Serial-if00-port0",
        "COM4 = DEV/ttyS3 (default)"}},
      {"USB, then the UARTs in number order",
       {"usb-FTDI_A-if00-port0"},
       {{"ttyS0", false}, {"ttyS10", true}, {"ttyS2", true}, {"ttyS3", false}},
       {},
       {"COM1 = DEV/serial/by-id/usb-FTDI_A-if00-port0", "COM2 = DEV/ttyS2", "COM3 = DEV/ttyS10",
        "COM4 = DEV/ttyS3 (default)"}},
      {"a UART found takes a later port's default, which moves to the lowest free one",
       {},
       {{"ttyS0", false}, {"ttyS1", true}},
       {},
       {"COM1 = DEV/ttyS1", "COM2 = DEV/ttyS0 (default)", "COM3 = DEV/ttyS2 (default)",
        "COM4 = DEV/ttyS3 (default)"}},
      {"nothing found: the old defaults",
       {},
       {{"ttyS0", false}, {"ttyS1", false}, {"ttyS2", false}, {"ttyS3", false}},
       {},
       {"COM1 = DEV/ttyS0 (default)", "COM2 = DEV/ttyS1 (default)", "COM3 = DEV/ttyS2 (default)",
        "COM4 = DEV/ttyS3 (default)"}},
      {"--com2 names its port, the others take the devices found",
       {"usb-FTDI_A-if00-port0"},
       {{"ttyS0", true}},
       {"", "/dev/pts/9", "", ""},
       {"COM1 = DEV/serial/by-id/usb-FTDI_A-if00-port0", "COM2 = /dev/pts/9 (--com2)",
        "COM3 = DEV/ttyS0", "COM4 = DEV/ttyS3 (default)"}},
      {"a device named by an option is not found a second time",
       {"usb-A", "usb-B"},
       {},
       {"", "", "DEV/serial/by-id/usb-A", ""},
       {"COM1 = DEV/serial/by-id/usb-B", "COM2 = DEV/ttyS1 (default)",
        "COM3 = DEV/serial/by-id/usb-A (--com3)", "COM4 = DEV/ttyS3 (default)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceTree tree;
    ASSERT_FALSE(tree.dev().empty());
    for (const std::string& name : c.adapters) tree.Adapter(name);
    for (const auto& [name, uart] : c.built_in) tree.BuiltIn(name, uart);
    Named named = c.named;
    for (std::string& path : named) {
      if (path.rfind("DEV", 0) == 0) path.replace(0, 3, tree.dev().string());
    }
    EXPECT_EQ(tree.Lines(platform::ChoosePorts(named, false, tree.roots())), c.lines);
  }
}

// Only tty devices are adapters: a link to a FIFO, a plain file or /dev/null, or one whose
// device went away, is none. Four adapters fill every port.
TEST(PortDiscoveryTest, OnlyTtyDevicesAreAdapters) {
  DeviceTree tree;
  ASSERT_FALSE(tree.dev().empty());
  using Node = DeviceTree::Node;
  tree.Adapter("usb-0-fifo", Node::kFifo);
  tree.Adapter("usb-0-file", Node::kFile);
  tree.Adapter("usb-0-null", Node::kNull);
  tree.Adapter("usb-0-unplugged", Node::kGone);
  for (const char* name : {"usb-E", "usb-D", "usb-C", "usb-B", "usb-A"}) tree.Adapter(name);
  tree.BuiltIn("ttyS0", true);
  const fs::path by_id = tree.dev() / "serial" / "by-id";
  EXPECT_EQ(platform::FindSerialDevices(tree.roots(), 4),
            (std::vector<std::string>{(by_id / "usb-A").string(), (by_id / "usb-B").string(),
                                      (by_id / "usb-C").string(), (by_id / "usb-D").string()}));

  // With the simulated box on every port no option names, the tree is not looked at.
  const platform::PortMap map = platform::ChoosePorts({"", "/dev/pts/4", "", ""}, true, {});
  EXPECT_EQ(tree.Lines(map),
            (std::vector<std::string>{"COM1 = the simulated box", "COM2 = /dev/pts/4 (--com2)",
                                      "COM3 = the simulated box", "COM4 = the simulated box"}));
}

// A built-in port counts when sysfs gives it a UART type other than 0 (no UART), and only
// when it is a tty: a plain file named ttyS5 with a type is none.
TEST(PortDiscoveryTest, UartTypeComesFromSysfs) {
  DeviceTree tree;
  ASSERT_FALSE(tree.dev().empty());
  tree.BuiltIn("ttyS0", std::optional<std::string>("0"));
  tree.BuiltIn("ttyS1", std::optional<std::string>("4"));
  tree.BuiltIn("ttyS2", std::optional<std::string>());
  tree.BuiltIn("ttyS3", std::optional<std::string>("four"));
  tree.BuiltIn("ttyS4", std::optional<std::string>("16"));
  std::ofstream(tree.dev() / "ttyS5") << "";
  fs::create_directories(tree.roots().sys / "class" / "tty" / "ttyS5");
  std::ofstream(tree.roots().sys / "class" / "tty" / "ttyS5" / "type") << "4\n";
  EXPECT_EQ(
      platform::FindSerialDevices(tree.roots(), 4),
      (std::vector<std::string>{(tree.dev() / "ttyS1").string(), (tree.dev() / "ttyS4").string()}));
}

// A device's name is printed with what could act on the terminal escaped; UTF-8 stays.
TEST(PortDiscoveryTest, UnprintableCharactersOfANameAreEscaped) {
  DeviceTree tree;
  ASSERT_FALSE(tree.dev().empty());
  tree.Adapter("usb-\x1b[2J\x07-\xff-\\-日本-if00");
  const platform::PortMap map =
      platform::ChoosePorts({"", "/dev/x\ny", "", ""}, false, tree.roots());
  const std::vector<std::string> lines = tree.Lines(map);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "COM1 = DEV/serial/by-id/usb-\\x1b[2J\\x07-\\xff-\\x5c-日本-if00");
  EXPECT_EQ(lines[1], "COM2 = /dev/x\\x0ay (--com2)");
  EXPECT_EQ(platform::PrintableDevice("/dev/ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(platform::PrintableDevice("a\x7f\xc3\x28"), "a\\x7f\\xc3(");
}

}  // namespace
