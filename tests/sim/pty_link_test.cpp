// SPDX-License-Identifier: GPL-2.0-or-later
// The box link over real pseudo-terminals: the POSIX serial port against the simulated box's
// server, or against a pseudo-terminal that the test drives itself.

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/box_link.h"
#include "messages/diagnostics.h"
#include "platform/port_provider.h"
#include "platform/posix_serial.h"
#include "sim/pty_server.h"
#include "tests/support/byte_box.h"
#include "tests/support/recording.h"
#include "tests/support/temp_folder.h"

namespace sim {
namespace {

using support::ByteBox;

using platform::kNanosPerMilli;

// A fresh folder, removed with what it holds, named by a string.
struct TempDir {
  std::string path() const { return folder.path().string(); }
  support::TempFolder folder;
};

// The program's clock for a link to a real pseudo-terminal: the real time, since the device
// answers in real time, which a test may step forward to pass a reopen turn or a second of
// silence at once.
class SteppedClock : public platform::Clock {
 public:
  platform::Nanos Now() const override { return real_.Now() + offset_; }
  void SleepUntil(platform::Nanos t) override { real_.SleepUntil(t - offset_); }
  void Advance(platform::Nanos d) { offset_ += d; }
  void Set(platform::Nanos t) { Advance(std::max<platform::Nanos>(t - Now(), 0)); }

 private:
  platform::SteadyClock real_{platform::SteadyClock::StartingNow{}};
  platform::Nanos offset_ = 0;
};

// COM1 on a device path.
struct Link {
  explicit Link(const std::string& device) { ports.SetDevice(1, device); }
  void Connect() {
    state.PortNumber = 1;
    core::ConnectBox(state, link, [this](const std::string&, const std::string&) {
      ++asked;
      return std::string();
    });
  }
  // One reading, a live reading's period after the last, as the program's timer reads.
  bool Read() {
    clock.SleepUntil(next_reading);
    next_reading = clock.Now() + 200 * kNanosPerMilli;
    return core::ReadChannel(state, link, 1).has_value();
  }
  // The server answers on a thread of its own; on a loaded machine one reading's wait may
  // pass before its answer comes, and the late answer is then dropped by a later reading.
  bool ReadSoon() {
    for (int i = 0; i < 20; ++i) {
      if (Read()) return true;
    }
    return false;
  }
  SteppedClock clock;
  platform::Nanos next_reading = 0;
  platform::PortProvider ports;
  support::RecordingDiagnostics said;  // what the link said
  core::BoxLink link{ports, clock, said};
  core::State state;
  int asked = 0;
};

// Waits until `done` holds, for at most ten seconds on the real clock.
bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The value with which the box answers its k-th read command: never 242, so that an echo
// cannot pass for an answer, and never 250, the byte of the bursts below.
uint8_t Value(int k) {
  return static_cast<uint8_t>(1 + k % 200);
}

// The box's side of the protocol for a ByteBox, with faults the test switches on and off.
struct Protocol {
  enum Echo { kNoEcho, kEchoWithTheAnswer, kEchoBeforeTheAnswer };
  std::atomic<bool> answers{true};     // false: silent
  std::atomic<bool> late_next{false};  // the next read command is answered 55 ms late
  std::atomic<Echo> echo{kNoEcho};
  int zeros = 0;                 // on the box's thread only
  std::atomic<int> commands{0};  // the read commands received

  std::vector<ByteBox::Piece> operator()(uint8_t byte) {
    using std::chrono::milliseconds;
    const int zeros_before = zeros;
    zeros = byte == 0 ? zeros + 1 : 0;
    if (!answers) return {};
    if (byte == 255 && zeros_before >= 3) return {{milliseconds(0), core::kBoxIdentification}};
    if (byte != 242) return {};
    const std::string value(1, static_cast<char>(Value(++commands)));
    if (late_next.exchange(false)) return {{milliseconds(55), value}};
    switch (echo.load()) {
      case kEchoWithTheAnswer:
        return {{milliseconds(0), "\xf2" + value}};
      case kEchoBeforeTheAnswer:
        return {{milliseconds(0), "\xf2"}, {milliseconds(5), value}};
      case kNoEcho:
        break;
    }
    return {{milliseconds(0), value}};
  }
};

ByteBox::Answer Speaking(Protocol& protocol) {
  return [&protocol](uint8_t byte) { return protocol(byte); };
}

// Points the link at `path` to `target`, in one step.
void PointAt(const std::string& path, const std::string& target) {
  const std::string temporary = path + ".new";
  (void)::unlink(temporary.c_str());
  ASSERT_EQ(::symlink(target.c_str(), temporary.c_str()), 0) << std::strerror(errno);
  ASSERT_EQ(::rename(temporary.c_str(), path.c_str()), 0) << std::strerror(errno);
}

std::unique_ptr<PtyServer> Serve(const Faults& faults, const std::string& link = "") {
  auto server = PtyServer::Start([](double) { return uint8_t{77}; }, faults, link);
  EXPECT_TRUE(server.ok()) << server.error();
  return server.ok() ? std::move(*server) : nullptr;
}

TEST(PtyLinkTest, GoodHandshakeThenReadings) {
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

TEST(PtyLinkTest, WrongFirstByteEndsTheHandshakeAndTheRestIsDropped) {
  auto server = Serve(Faults{.wrong_id = true});
  ASSERT_TRUE(server);
  Link link(server->DevicePath());
  link.Connect();
  EXPECT_EQ(link.state.DeviceMissing, -1);
  ASSERT_TRUE(link.ReadSoon());
  EXPECT_EQ(link.state.PortReply, 77);  // the box's reading, not a byte of "WRONG!"
}

TEST(PtyLinkTest, SilentBoxLeavesTheDeviceMissingAndReadingsFail) {
  auto server = Serve(Faults{.silent = true});
  ASSERT_TRUE(server);
  Link link(server->DevicePath());
  link.Connect();
  EXPECT_EQ(link.asked, 0);
  EXPECT_EQ(link.state.DeviceMissing, -1);
  link.state.PortReply = 5;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(core::ReadChannel(link.state, link.link, 1));
  EXPECT_EQ(link.state.PortReply, 5);
}

// The box answers the first command with 26 (the end-of-file character of text mode), the
// second with two bytes, 4 and 5: the first reading takes its one byte; the two bytes are
// no reading, neither of them, nor an answer to a later command.
TEST(PtyLinkTest, ReadChannelSendsOnly242AndTakesOneByteAlone) {
  int commands = 0;
  ByteBox device([&commands](uint8_t) {
    ++commands;
    return std::vector<ByteBox::Piece>{{{},
                                        commands == 1   ? "\x1a"
                                        : commands == 2 ? "\x04\x05"
                                                        : "\x06"}};
  });
  Link link(device.Path());
  ASSERT_EQ(link.ports.Port(1).Open(device.Path()), 0);
  link.state.PortNumber = 1;
  ASSERT_TRUE(core::ReadChannel(link.state, link.link, 1));
  EXPECT_EQ(link.state.PortReply, 26);
  EXPECT_EQ(link.state.PortCommand, 1);
  ASSERT_TRUE(WaitUntil([&] { return device.Answered() == 1; }));
  // The two bytes are no reading; once the line has settled the readings count again.
  EXPECT_FALSE(link.Read());
  ASSERT_TRUE(WaitUntil([&] { return device.Answered() == 2; }));
  ASSERT_TRUE(link.ReadSoon());
  EXPECT_EQ(link.state.PortReply, 6);
  const std::string received = device.Received();
  EXPECT_EQ(received, std::string(received.size(), '\xf2'));
}

// Noise, a late answer, an echo of every command and a burst: each reading that counts is
// the box's answer to its own command, and after each disturbance the next reading counts
// (the next few on a loaded machine, where the box's thread may miss a read wait).
TEST(PtyLinkTest, EveryReadingIsTheAnswerToItsOwnCommand) {
  Protocol box;
  ByteBox device(Speaking(box));
  Link link(device.Path());
  link.Connect();
  ASSERT_EQ(link.state.DeviceMissing, 0);
  // One reading; when it counts it must be the answer to its own command, the last that
  // the box received (a reading that does not send one gives no reading).
  const auto read = [&] {
    const bool got = link.Read();
    if (got) {
      EXPECT_EQ(link.state.PortReply, Value(box.commands)) << "command " << box.commands;
    }
    return got;
  };
  const auto counts_soon = [&] {
    for (int i = 0; i < 20; ++i) {
      if (read()) return true;
    }
    return false;
  };
  ASSERT_TRUE(counts_soon());

  SCOPED_TRACE("three stray bytes");
  device.SendUnasked("\x07\x08\x09");
  ASSERT_TRUE(WaitUntil([&] { return device.UnaskedLeft() == 0; }));
  EXPECT_TRUE(counts_soon());

  SCOPED_TRACE("an answer 55 ms late");
  box.late_next = true;
  const int answered = device.Answered();
  read();
  ASSERT_TRUE(WaitUntil([&] { return device.Answered() > answered; }));
  EXPECT_TRUE(counts_soon());

  SCOPED_TRACE("an echo with each answer");
  box.echo = Protocol::kEchoWithTheAnswer;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(counts_soon());

  SCOPED_TRACE("a burst of 14 KB");
  box.echo = Protocol::kNoEcho;
  device.SendUnasked(std::string(14 * 1024, '\xfa'));
  ASSERT_TRUE(WaitUntil([&] { return device.UnaskedLeft() < 14 * 1024; }));
  while (device.UnaskedLeft() > 0) read();  // the pseudo-terminal holds less than the burst
  EXPECT_TRUE(counts_soon());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(counts_soon());
}

// A line whose echo comes a moment before the answer: the first reading may take the echo,
// which shows the line for what it is; from then on every reading is its own answer.
TEST(PtyLinkTest, EchoAheadOfTheAnswerIsFoundWithinOneReading) {
  Protocol box;
  ByteBox device(Speaking(box));
  Link link(device.Path());
  link.Connect();
  ASSERT_EQ(link.state.DeviceMissing, 0);
  box.echo = Protocol::kEchoBeforeTheAnswer;
  if (core::ReadChannel(link.state, link.link, 1)) {
    EXPECT_TRUE(link.state.PortReply == 242 || link.state.PortReply == Value(box.commands));
  }
  ASSERT_TRUE(WaitUntil([&] { return device.Answered() == 4 + 1; }));  // the handshake's four
  int counted = 0;
  for (int i = 0; i < 40 && counted < 5; ++i) {
    if (!link.Read()) continue;
    EXPECT_EQ(link.state.PortReply, Value(box.commands)) << "command " << box.commands;
    ++counted;
  }
  EXPECT_EQ(counted, 5);
}

// The box goes away (pulled out, or silent for a second); something else answers at its
// path, willingly but without the identification, and gives no readings; the box comes
// back and counts again after its handshake. Standard error hears of each change once.
TEST(PtyLinkTest, LostBoxCountsAgainOnlyAfterItsHandshake) {
  for (const bool pulled_out : {true, false}) {
    SCOPED_TRACE(pulled_out ? "pulled out" : "silent");
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string path = dir.path() + "/ttyUSB0";
    Protocol box;
    auto device = std::make_unique<ByteBox>(Speaking(box));
    PointAt(path, device->Path());
    Link link(path);
    support::RecordingDiagnostics& said = link.said;
    link.Connect();
    ASSERT_EQ(link.state.DeviceMissing, 0);
    ASSERT_TRUE(link.ReadSoon());
    const std::string box_on = "the box on COM1 (" + path + ")";
    EXPECT_EQ(said.lines, std::vector<std::string>{box_on + " answers"});
    said.lines.clear();

    if (pulled_out) {
      device.reset();
      EXPECT_FALSE(core::ReadChannel(link.state, link.link, 1));
    } else {
      box.answers = false;
      EXPECT_FALSE(core::ReadChannel(link.state, link.link, 1));
      link.clock.Advance(core::kLostAfter);
      EXPECT_FALSE(core::ReadChannel(link.state, link.link, 1));
    }
    EXPECT_EQ(link.state.DeviceMissing, -1);
    std::string lost = box_on;
    lost.append(" stopped answering: nothing answers on ")
        .append(path)
        .append(": is the box switched on and plugged into this port?");
    EXPECT_EQ(said.lines, std::vector<std::string>{lost});

    ByteBox other([](uint8_t) { return std::vector<ByteBox::Piece>{{{}, "\x63"}}; });
    PointAt(path, other.Path());
    link.state.PortReply = 9;
    const auto handshakes = [&] {
      const std::string received = other.Received();
      return std::count(received.begin(), received.end(), '\xff');
    };
    for (int i = 0; i < 4; ++i) {
      link.clock.Advance(core::kReopenSpacing);
      EXPECT_FALSE(core::ReadChannel(link.state, link.link, 1)) << i;
      // The next open flushes what the device has not read yet: let it read the handshake.
      ASSERT_TRUE(WaitUntil([&] { return handshakes() == i + 1; })) << i;
    }
    EXPECT_EQ(link.state.PortReply, 9);
    EXPECT_EQ(link.state.DeviceMissing, -1);
    EXPECT_EQ(other.Received().find('\xf2'), std::string::npos);  // not one read command

    Protocol back;
    ByteBox returned(Speaking(back));
    if (pulled_out) {
      PointAt(path, returned.Path());
    } else {
      box.answers = true;
      PointAt(path, device->Path());
    }
    for (int i = 0; i < 40 && link.state.DeviceMissing != 0; ++i) {
      link.clock.Advance(core::kReopenSpacing);
      (void)core::ReadChannel(link.state, link.link, 1);
    }
    ASSERT_EQ(link.state.DeviceMissing, 0);
    ASSERT_TRUE(link.ReadSoon());
    EXPECT_NE(link.state.PortReply, 9);
    EXPECT_EQ(said.lines, (std::vector<std::string>{lost, box_on + " answers again"}));
  }
}

TEST(PtyLinkTest, EveryByteValuePassesUnchangedBothWays) {
  const PseudoTerminal pty = support::MakePseudoTerminal();
  ASSERT_TRUE(pty.master.Valid());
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

TEST(PtyLinkTest, UnpluggedDeviceComesBackAtTheSamePathByItself) {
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
  EXPECT_FALSE(core::ReadChannel(link.state, link.link, 1));  // hung up: the port closes
  EXPECT_FALSE(link.ports.Port(1).IsOpen());
  link.clock.Set(600 * kNanosPerMilli);
  EXPECT_FALSE(core::ReadChannel(link.state, link.link, 1));  // the path is gone
  EXPECT_EQ(link.state.PortReply, 9);

  // A second pseudo-terminal, so that the new one cannot get the old one's name.
  const PseudoTerminal other = support::MakePseudoTerminal();
  ASSERT_TRUE(other.master.Valid());
  const platform::Status replugged = server->Replug();
  ASSERT_TRUE(replugged.ok()) << replugged.error;
  EXPECT_NE(server->SlavePath(), first_slave);
  EXPECT_FALSE(core::ReadChannel(link.state, link.link, 1));  // too soon after the last try
  link.clock.Set(1200 * kNanosPerMilli);
  ASSERT_TRUE(link.ReadSoon());
  EXPECT_EQ(link.state.PortReply, 77);
  EXPECT_EQ(link.state.DeviceMissing, 0);
}

TEST(PosixSerialTest, OpenFailuresAndTheChannelThatIsNotOpen) {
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

TEST(PtyServerTest, DevicePathIsTheLinkWhileThereIsOne) {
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
    const platform::Status replugged = server->Replug();
    ASSERT_TRUE(replugged.ok()) << replugged.error;
    EXPECT_EQ(std::filesystem::read_symlink(path).string(), server->SlavePath());
  }
  EXPECT_FALSE(std::filesystem::is_symlink(path));  // removed with the server
}

}  // namespace
}  // namespace sim
