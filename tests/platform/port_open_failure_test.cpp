// SPDX-License-Identifier: GPL-2.0-or-later
// A POSIX port that cannot be used: what its failures tell names the device and the reason
// (missing, no serial device, busy, no permission with the way out), once for each change
// of reason rather than on every retry. Real pseudo-terminals stand in for the devices.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "messages/port_failures.h"
#include "platform/port_provider.h"
#include "sim/pty_server.h"
#include "tests/support/as_ordinary_user.h"
#include "tests/support/byte_box.h"
#include "tests/support/recording.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr char kNoPermission[] =
    "no permission; add yourself to the dialout group: sudo adduser $USER dialout, then log in "
    "again";

// COM1 on `device`, its messages recorded.
struct Port {
  explicit Port(const std::string& device) { ports.SetDevice(1, device); }
  // Opens COM1 `times` times, the first by Open and the others as the link's retries do;
  // true when every one failed.
  bool FailsEachTime(int times) {
    bool failed = ports.Port(1).Open(ports.Device(1)) != 0;
    for (int i = 1; i < times; ++i) failed = ports.Port(1).Reopen() != 0 && failed;
    return failed;
  }
  support::RecordingDiagnostics said;
  platform::PortProvider ports{
      [this](const platform::PortFailure& failure) { messages::TellPortFailure(said, failure); }};
};

using TempDir = support::TempFolder;
using support::MakePseudoTerminal;

TEST(PortOpenFailureTest, EachReasonIsSaidOnceWithItsDevice) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  {
    SCOPED_TRACE("missing, also as a by-id link whose adapter went away");
    const std::string missing = (dir.path() / "ttyUSB0").string();
    fs::create_symlink(dir.path() / "ttyUSB7", dir.path() / "usb-FTDI-port0");
    for (const std::string& device : {missing, (dir.path() / "usb-FTDI-port0").string()}) {
      Port port(device);
      EXPECT_TRUE(port.FailsEachTime(3));
      EXPECT_EQ(
          port.said.lines,
          std::vector<std::string>{"COM1 (" + device + ") cannot be used: the device is missing"});
    }
  }
  {
    SCOPED_TRACE("no serial device");
    const std::string file = (dir.path() / "ttyS0").string();
    std::ofstream(file) << "";
    Port port(file);
    EXPECT_TRUE(port.FailsEachTime(3));
    EXPECT_EQ(port.said.lines, std::vector<std::string>{
                                   "COM1 (" + file + ") cannot be used: it is no serial device"});
  }
  {
    SCOPED_TRACE("busy: another program holds the device's lock");
    sim::PseudoTerminal pty = MakePseudoTerminal();
    ASSERT_EQ(::flock(pty.slave.Get(), LOCK_EX | LOCK_NB), 0);
    Port port(pty.path);
    EXPECT_TRUE(port.FailsEachTime(3));
    EXPECT_EQ(port.said.lines,
              std::vector<std::string>{"COM1 (" + pty.path +
                                       ") cannot be used: the device is busy: another program is "
                                       "using it"});
    // Once the other program lets go, the port opens, and holds the lock in its turn.
    ASSERT_EQ(::flock(pty.slave.Get(), LOCK_UN), 0);
    EXPECT_EQ(port.ports.Port(1).Reopen(), 0);
    EXPECT_NE(::flock(pty.slave.Get(), LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(port.said.lines.size(), 1u);
  }
}

// What three tries to open `path` said, made as the user nobody; "it opened" when one did.
std::vector<std::string> TriesAsOrdinaryUser(const std::string& path, bool& skipped) {
  return support::AsOrdinaryUser(
      [&] {
        Port port(path);
        if (!port.FailsEachTime(3)) port.said.lines.push_back("it opened");
        return port.said.lines;
      },
      skipped);
}

// Root opens what it likes, so these run as the user nobody when the tests run as root.
TEST(PortOpenFailureTest, NoPermissionAndAnExclusiveHolderAreNamed) {
  {
    SCOPED_TRACE("no permission");
    sim::PseudoTerminal pty = MakePseudoTerminal();
    ASSERT_EQ(::chmod(pty.path.c_str(), 0), 0);
    bool skipped = false;
    const std::vector<std::string> lines = TriesAsOrdinaryUser(pty.path, skipped);
    if (skipped) GTEST_SKIP() << "root could not become an ordinary user";
    EXPECT_EQ(lines,
              std::vector<std::string>{"COM1 (" + pty.path + ") cannot be used: " + kNoPermission});
  }
  {
    SCOPED_TRACE("busy: another program has it open exclusively");
    sim::PseudoTerminal pty = MakePseudoTerminal();
    ASSERT_EQ(::chmod(pty.path.c_str(), 0666), 0);
    ASSERT_EQ(::ioctl(pty.slave.Get(), TIOCEXCL), 0);
    bool skipped = false;
    const std::vector<std::string> lines = TriesAsOrdinaryUser(pty.path, skipped);
    if (skipped) GTEST_SKIP() << "root could not become an ordinary user";
    EXPECT_EQ(lines, std::vector<std::string>{
                         "COM1 (" + pty.path +
                         ") cannot be used: the device is busy: another program is using it"});
  }
}

// A reason is said again when it changes, and after the port was usable in between.
TEST(PortOpenFailureTest, SaidAgainAfterAChange) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string link = (dir.path() / "usb-FTDI-port0").string();
  const std::string missing = "COM1 (" + link + ") cannot be used: the device is missing";
  sim::PseudoTerminal pty = MakePseudoTerminal();
  Port port(link);
  EXPECT_TRUE(port.FailsEachTime(2));  // not plugged in yet
  fs::create_symlink(pty.path, link);
  EXPECT_EQ(port.ports.Port(1).Reopen(), 0);
  EXPECT_EQ(port.ports.Port(1).Reopen(), 0);
  fs::remove(link);  // pulled out
  EXPECT_TRUE(port.FailsEachTime(2));
  std::ofstream(dir.path() / "file") << "";
  fs::create_symlink(dir.path() / "file", link);  // something else in its place
  EXPECT_TRUE(port.FailsEachTime(2));
  EXPECT_EQ(port.said.lines,
            (std::vector<std::string>{
                missing, missing, "COM1 (" + link + ") cannot be used: it is no serial device"}));
}

}  // namespace
