// Which device each COM port stands for, over a device tree of the test's own: USB adapters
// by their by-id names, then the built-in ports that the probe says have a UART, then the
// old defaults; and the lines that list the choice on standard error.

#include "platform/port_discovery.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "sim/pty_server.h"
#include "tests/support/recording.h"

namespace {

namespace fs = std::filesystem;

// A device tree in a fresh folder: adapters are by-id links to ttyUSBn files, built-in
// ports are files whose UART the probe stands in for.
class DeviceTree {
 public:
  DeviceTree() {
    std::string pattern = (fs::temp_directory_path() / "ondokei-dev-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
  }
  ~DeviceTree() {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }
  const fs::path& root() const { return root_; }

  void Adapter(const std::string& name) {
    const std::string node = "ttyUSB" + std::to_string(adapters_++);
    std::ofstream(root_ / node) << "";
    fs::create_directories(root_ / "serial" / "by-id");
    fs::create_symlink("../../" + node, root_ / "serial" / "by-id" / name);
  }
  void BuiltIn(const std::string& name, bool has_uart) {
    std::ofstream(root_ / name) << "";
    if (has_uart) uarts_.insert((root_ / name).string());
  }
  platform::UartProbe Probe() {
    return [this](const std::string& device) {
      ++probed;
      return uarts_.count(device) != 0;
    };
  }
  // The lines said for `map`, with the tree's root written as DEV.
  std::vector<std::string> Lines(const platform::PortMap& map) const {
    support::RecordingDiagnostics said;
    platform::SayPortMap(map, said);
    for (std::string& line : said.lines) {
      const size_t at = line.find(root_.string());
      if (at != std::string::npos) line.replace(at, root_.string().size(), "DEV");
    }
    return said.lines;
  }

  int probed = 0;

 private:
  fs::path root_;
  int adapters_ = 0;
  std::set<std::string> uarts_;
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
    ASSERT_FALSE(tree.root().empty());
    for (const std::string& name : c.adapters) tree.Adapter(name);
    for (const auto& [name, uart] : c.built_in) tree.BuiltIn(name, uart);
    Named named = c.named;
    for (std::string& path : named) {
      if (path.rfind("DEV", 0) == 0) path.replace(0, 3, tree.root().string());
    }
    EXPECT_EQ(tree.Lines(platform::ChoosePorts(named, false, tree.root(), tree.Probe())), c.lines);
  }
}

// Four adapters fill every port: no built-in port is opened to probe it. A link whose
// adapter went away is no device.
TEST(PortDiscoveryTest, ProbesOnlyWhileAPortIsLeft) {
  DeviceTree tree;
  ASSERT_FALSE(tree.root().empty());
  for (const char* name : {"usb-E", "usb-D", "usb-C", "usb-B", "usb-A"}) tree.Adapter(name);
  tree.BuiltIn("ttyS0", true);
  fs::create_symlink("../../ttyUSB9", tree.root() / "serial" / "by-id" / "usb-0-unplugged");
  EXPECT_EQ(platform::FindSerialDevices(tree.root(), tree.Probe(), 4),
            (std::vector<std::string>{(tree.root() / "serial/by-id/usb-A").string(),
                                      (tree.root() / "serial/by-id/usb-B").string(),
                                      (tree.root() / "serial/by-id/usb-C").string(),
                                      (tree.root() / "serial/by-id/usb-D").string()}));
  EXPECT_EQ(tree.probed, 0);

  // With the simulated box on every port no option names, the tree is not looked at.
  const platform::PortMap map =
      platform::ChoosePorts({"", "/dev/pts/4", "", ""}, true, tree.root(), tree.Probe());
  EXPECT_EQ(tree.Lines(map),
            (std::vector<std::string>{"COM1 = the simulated box", "COM2 = /dev/pts/4 (--com2)",
                                      "COM3 = the simulated box", "COM4 = the simulated box"}));
  EXPECT_EQ(tree.probed, 0);
}

// The real probe: only a device whose driver names a UART type counts. A file, a
// pseudo-terminal and a missing path have none.
TEST(PortDiscoveryTest, RealProbeFindsNoUartWhereThereIsNone) {
  DeviceTree tree;
  ASSERT_FALSE(tree.root().empty());
  tree.BuiltIn("ttyS0", false);
  sim::PseudoTerminal pty;
  std::string error;
  ASSERT_TRUE(sim::PseudoTerminal::Make(pty, error)) << error;
  EXPECT_FALSE(platform::HasUart((tree.root() / "ttyS0").string()));
  EXPECT_FALSE(platform::HasUart((tree.root() / "ttyS1").string()));
  EXPECT_FALSE(platform::HasUart(pty.path));
}

}  // namespace
