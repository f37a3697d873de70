// The box link over real pseudo-terminals: the POSIX serial port against the simulated box's
// server, or against a pseudo-terminal that the test drives itself.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/box_link.h"
#include "platform/port_provider.h"
#include "platform/posix_serial.h"
#include "sim/pty_server.h"

namespace sim {
namespace {

using platform::kNanosPerMilli;

// A fresh folder, removed with what it holds.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ondokei-link-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// COM1 on a device path, the program's clock virtual so the reopen spacing can be stepped.
struct Link {
  explicit Link(const std::string& device) { ports.SetDevice(1, device); }
  void Connect() {
    state.PortNumber = 1;
    core::ConnectBox(state, ports, [this](const std::string&, const std::string&) {
      ++asked;
      return std::string();
    });
  }
  // The server answers on a thread of its own; on a loaded machine one reading's wait may
  // pass before its answer comes, and the late answer is then taken by the next reading.
  bool ReadSoon() {
    for (int i = 0; i < 20; ++i) {
      if (core::ReadChannel(state, ports, 1)) return true;
    }
    return false;
  }
  platform::VirtualClock clock{0};
  platform::PortProvider ports{clock};
  core::State state;
  int asked = 0;
};

std::unique_ptr<PtyServer> Serve(const Faults& faults, const std::string& link = "") {
  std::string error;
  auto server = PtyServer::Start([](double) { return uint8_t{77}; }, faults, link, error);
  EXPECT_TRUE(server) << error;
  return server;
}

TEST(PtyLink, GoodHandshakeThenReadings) {
  auto server = Serve(Faults{});
  ASSERT_TRUE(server);
  Link link(server->DevicePath());
  link.Connect();
  EXPECT_EQ(link.asked, 0);
  EXPECT_EQ(link.state.ErrorCode, 0);
  EXPECT_EQ(link.state.DeviceMissing, 0);
  ASSERT_TRUE(link.ReadSoon());
  EXPECT_EQ(link.state.PortReply, 77);
}

TEST(PtyLink, WrongFirstByteEndsTheHandshakeAndTheRestStaysQueued) {
  auto server = Serve(Faults{.wrong_id = true});
  ASSERT_TRUE(server);
  Link link(server->DevicePath());
  link.Connect();
  EXPECT_EQ(link.state.DeviceMissing, -1);
  ASSERT_TRUE(core::ReadChannel(link.state, link.ports, 1));
  EXPECT_EQ(link.state.PortReply, kWrongIdentification[1]);
}

TEST(PtyLink, SilentBoxLeavesTheDeviceMissingAndReadingsFail) {
  auto server = Serve(Faults{.silent = true});
  ASSERT_TRUE(server);
  Link link(server->DevicePath());
  link.Connect();
  EXPECT_EQ(link.asked, 0);
  EXPECT_EQ(link.state.DeviceMissing, -1);
  link.state.PortReply = 5;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(core::ReadChannel(link.state, link.ports, 1));
  EXPECT_EQ(link.state.PortReply, 5);
}

TEST(PtyLink, ReadChannelSendsOnly242AndTakesOneByte) {
  PseudoTerminal pty;
  std::string error;
  ASSERT_TRUE(PseudoTerminal::Make(pty, error)) << error;
  Link link(pty.path);
  ASSERT_EQ(link.ports.Port(1).Open(pty.path), 0);
  // Two bytes wait for the program, one of them the end-of-file character of text mode.
  const uint8_t queued[] = {26, 4};
  ASSERT_EQ(::write(pty.master.Get(), queued, 2), 2);
  link.state.PortNumber = 1;
  ASSERT_TRUE(core::ReadChannel(link.state, link.ports, 1));
  EXPECT_EQ(link.state.PortReply, 26);
  EXPECT_EQ(link.state.PortCommand, 1);
  uint8_t sent[8];
  ASSERT_EQ(::read(pty.master.Get(), sent, sizeof sent), 1);
  EXPECT_EQ(sent[0], 242);
  ASSERT_TRUE(core::ReadChannel(link.state, link.ports, 1));
  EXPECT_EQ(link.state.PortReply, 4);
}

TEST(PtyLink, EveryByteValuePassesUnchangedBothWays) {
  PseudoTerminal pty;
  std::string error;
  ASSERT_TRUE(PseudoTerminal::Make(pty, error)) << error;
  platform::PosixSerial port;
  ASSERT_EQ(port.Open(pty.path), 0);
  for (int b = 0; b < 256; ++b) {
    const uint8_t byte = static_cast<uint8_t>(b);
    ASSERT_EQ(port.SendByte(byte), 0);
    uint8_t echoed = 0;
    ASSERT_EQ(::read(pty.master.Get(), &echoed, 1), 1) << b;
    EXPECT_EQ(echoed, byte);
    ASSERT_EQ(::write(pty.master.Get(), &byte, 1), 1);
    const platform::ReadResult r = port.ReadByte(1000 * kNanosPerMilli);
    ASSERT_TRUE(r.byte) << b;
    EXPECT_EQ(*r.byte, byte);
  }
}

TEST(PtyLink, UnpluggedDeviceComesBackAtTheSamePathByItself) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string path = dir.path() + "/ttyUSB0";
  auto server = Serve(Faults{}, path);
  ASSERT_TRUE(server);
  Link link(path);
  link.Connect();
  ASSERT_EQ(link.state.DeviceMissing, 0);
  ASSERT_TRUE(link.ReadSoon());
  const std::string first_slave = server->SlavePath();

  server->Unplug();
  link.state.PortReply = 9;
  EXPECT_FALSE(core::ReadChannel(link.state, link.ports, 1));  // hung up: the port closes
  EXPECT_FALSE(link.ports.Port(1).IsOpen());
  link.clock.Set(600 * kNanosPerMilli);
  EXPECT_FALSE(core::ReadChannel(link.state, link.ports, 1));  // the path is gone
  EXPECT_EQ(link.state.PortReply, 9);

  // A second pseudo-terminal, so that the new one cannot get the old one's name.
  PseudoTerminal other;
  std::string error;
  ASSERT_TRUE(PseudoTerminal::Make(other, error)) << error;
  ASSERT_TRUE(server->Replug(error)) << error;
  EXPECT_NE(server->SlavePath(), first_slave);
  EXPECT_FALSE(core::ReadChannel(link.state, link.ports, 1));  // too soon after the last try
  link.clock.Set(1200 * kNanosPerMilli);
  ASSERT_TRUE(link.ReadSoon());
  EXPECT_EQ(link.state.PortReply, 77);
  EXPECT_EQ(link.state.DeviceMissing, 0);
}

TEST(PosixSerial, OpenFailuresAndTheChannelThatIsNotOpen) {
  TempDir dir;
  const std::string file = dir.path() + "/plain.txt";
  std::ofstream(file) << "not a terminal";
  platform::PosixSerial port;
  EXPECT_EQ(port.Reopen(), platform::kChannelNotOpen);
  EXPECT_EQ(port.SendByte(0), platform::kChannelNotOpen);
  EXPECT_EQ(port.ReadByte(0).error, platform::kChannelNotOpen);
  for (const std::string& device :
       {dir.path() + "/no-such-device", file, std::string("/dev/null")}) {
    EXPECT_EQ(port.Open(device), platform::kDeviceUnavailable) << device;
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.SendByte(0), platform::kChannelNotOpen) << device;
  }
  EXPECT_EQ(port.Open(dir.path()), platform::kPathAccessError);  // a folder
  EXPECT_EQ(platform::OpenErrorNumber(ENXIO), platform::kDeviceUnavailable);
  EXPECT_EQ(platform::OpenErrorNumber(ENODEV), platform::kDeviceUnavailable);
  EXPECT_EQ(platform::OpenErrorNumber(EACCES), platform::kPermissionDenied);
}

TEST(PtyServer, DevicePathIsTheLinkWhileThereIsOne) {
  TempDir dir;
  const std::string path = dir.path() + "/box";
  {
    auto server = Serve(Faults{}, path);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->DevicePath(), path);
    EXPECT_EQ(std::filesystem::read_symlink(path).string(), server->SlavePath());
    server->Unplug();
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(server->SlavePath(), "");
    std::string error;
    ASSERT_TRUE(server->Replug(error)) << error;
    EXPECT_EQ(std::filesystem::read_symlink(path).string(), server->SlavePath());
  }
  EXPECT_FALSE(std::filesystem::is_symlink(path));  // removed with the server
}

}  // namespace
}  // namespace sim
