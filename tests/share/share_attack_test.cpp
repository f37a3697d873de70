// SPDX-License-Identifier: GPL-2.0-or-later
// The share's server under attack over the loopback, from several source addresses (Linux
// routes all of 127/8 to lo): machines of the school network that hold connections, guess
// the code or flood a viewer's WebSocket, while the pupils' own devices, each from an
// address of its own, keep joining. Every wait is for a condition, bounded.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <functional>
#include <thread>

#include "host/share/share_server.h"
#include "tests/support/recording.h"
#include "tests/support/share_client.h"
#include "tests/support/temp_folder.h"

namespace share {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr std::string_view kCode = "k7m2qa9x";
constexpr auto kPatience = 20s;

template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds limit = kPatience) {
  auto until = SteadyClock::now() + limit;
  while (!condition()) {
    if (SteadyClock::now() > until) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// A connected socket from `source` (127.x.y.z) to the share, or -1.
int Dial(const std::string& source, uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Closed with a reset, so that thousands of connections leave no ports waiting.
  linger reset{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

// Reads until the share closes the connection, `enough` says it has what it wants, or the
// time is up; returns what came.
template <typename Enough>
std::string ReadUntil(int fd, std::chrono::milliseconds limit, Enough enough) {
  std::string got;
  auto until = SteadyClock::now() + limit;
  char chunk[4096];
  while (!enough(got)) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now());
    if (left <= 0ms) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    ssize_t size = read(fd, chunk, sizeof chunk);  // a socket's or a pipe's
    if (size <= 0) break;
    got.append(chunk, static_cast<size_t>(size));
  }
  return got;
}
std::string ReadAll(int fd, std::chrono::milliseconds limit) {
  return ReadUntil(fd, limit, [](const std::string&) { return false; });
}

// One request on a connection of its own from `source`: the whole answer.
std::string Fetch(const std::string& source, uint16_t port, std::string_view target,
                  std::chrono::milliseconds limit = 5s) {
  int fd = Dial(source, port);
  if (fd < 0) return {};
  std::string answer;
  if (SendAll(fd,
              "GET " + std::string(target) + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")) {
    answer = ReadAll(fd, limit);
  }
  close(fd);
  return answer;
}

int StatusOf(const std::string& answer) {
  return answer.rfind("HTTP/1.1 ", 0) == 0 && answer.size() >= 12 ? std::stoi(answer.substr(9, 3))
                                                                  : 0;
}

std::string Source(int a, int b) {
  return "127.0." + std::to_string(a) + "." + std::to_string(b);
}

void EnoughFiles() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 4096) {
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
    (void)setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// A viewer's WebSocket opened by hand from `source`, to send it frames of every kind; -1
// when the share does not take it.
int OpenRawViewer(const std::string& source, uint16_t port) {
  int fd = Dial(source, port);
  if (fd < 0) return -1;
  const std::string upgrade = "GET /" + std::string(kCode) +
                              "/live HTTP/1.1\r\nHost: x\r\nConnection: Upgrade\r\nUpgrade: "
                              "websocket\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: "
                              "dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
  std::string answer;
  if (SendAll(fd, upgrade)) {
    answer = ReadUntil(fd, kPatience, [](const std::string& got) {
      return got.find("\r\n\r\n") != std::string::npos;
    });
  }
  if (answer.rfind("HTTP/1.1 101", 0) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A masked frame without payload.
std::string EmptyFrame(uint8_t first) {
  return std::string{static_cast<char>(first), static_cast<char>(0x80), 1, 2, 3, 4};
}

enum class Style {
  kWrongCodesKeptAlive,  // a request with a wrong code now and then, the connection kept
  kSlowloris,            // a request's header that never ends, a line now and then
};

// Machines that try to hold `per_source` connections each from each of `sources`, opening
// a new one as soon as one is closed, until they are stopped.
class Attackers {
 public:
  Attackers(uint16_t port, const std::vector<std::string>& sources, int per_source, Style style)
      : port_(port), style_(style) {
    for (const std::string& source : sources) {
      for (int i = 0; i < per_source; ++i) slots_.push_back({source, -1, {}});
    }
    thread_ = std::thread([this] { Run(); });
  }
  ~Attackers() {
    stop_ = true;
    thread_.join();
    for (Slot& slot : slots_) {
      if (slot.fd >= 0) close(slot.fd);
    }
  }
  int Connects() const { return connects_; }

 private:
  struct Slot {
    std::string source;
    int fd = -1;
    SteadyClock::time_point next;  // the next connection, or the next line on this one
  };

  std::string Opening() const {
    if (style_ == Style::kSlowloris)
      return "GET /" + std::string(kCode) + " HTTP/1.1\r\nHost: x\r\n";
    return "GET /abcdefgh HTTP/1.1\r\nHost: x\r\n\r\n";
  }
  std::string Later() const {
    return style_ == Style::kSlowloris ? "X-Slow: 1\r\n"
                                       : "GET /abcdefgh HTTP/1.1\r\nHost: x\r\n\r\n";
  }

  void Run() {
    std::vector<pollfd> polled;
    while (!stop_) {
      const auto now = SteadyClock::now();
      for (Slot& slot : slots_) {
        if (slot.fd < 0 && now >= slot.next) {
          slot.fd = Dial(slot.source, port_);
          ++connects_;
          if (slot.fd < 0 || !SendAll(slot.fd, Opening())) {
            Drop(slot, now);
            continue;
          }
          fcntl(slot.fd, F_SETFL, O_NONBLOCK);
          slot.next = now + (style_ == Style::kSlowloris ? 2s : 8s);
        } else if (slot.fd >= 0 && now >= slot.next) {
          if (!SendAll(slot.fd, Later())) Drop(slot, now);
          slot.next = now + (style_ == Style::kSlowloris ? 2s : 8s);
        }
      }
      polled.clear();
      for (const Slot& slot : slots_) polled.push_back({slot.fd, POLLIN, 0});
      if (poll(polled.data(), polled.size(), 5) <= 0) continue;
      char chunk[4096];
      for (size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].fd < 0 || polled[i].revents == 0) continue;
        ssize_t size = recv(slots_[i].fd, chunk, sizeof chunk, 0);
        if (size <= 0) Drop(slots_[i], now);  // closed by the share: come back at once
      }
    }
  }
  void Drop(Slot& slot, SteadyClock::time_point now) {
    if (slot.fd >= 0) close(slot.fd);
    slot.fd = -1;
    slot.next = now + 20ms;
  }

  const uint16_t port_;
  const Style style_;
  std::vector<Slot> slots_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connects_{0};
  std::thread thread_;
};

class ShareAttackTest : public testing::Test {
 protected:
  void Start(ShareSettings settings = {}) {
    EnoughFiles();
    settings.address = "127.0.0.1";
    settings.port = 0;
    settings.code = std::string(kCode);
    auto started = ShareServer::Start(settings);
    ASSERT_TRUE(started.ok()) << started.error();
    server_ = std::move(*started);
    port_ = server_->Port();
  }
  // Pupil `i`'s device, from an address of its own (127.0.1.1 ...), fetches the page, and
  // every tenth joins as a viewer too (kept in `viewers_`): 1 when it got what it asked for.
  int PupilServed(int i) {
    const std::string source = Source(1 + i / 250 % 250, 1 + i % 250);
    if (StatusOf(Fetch(source, port_, "/" + std::string(kCode))) != 200) return 0;
    if (i % 10 != 0) return 1;
    int viewer = OpenRawViewer(source, port_);
    if (viewer < 0) return 0;
    viewers_.push_back(viewer);
    return 1;
  }
  void TearDown() override {
    for (int fd : viewers_) close(fd);
  }

  std::vector<int> viewers_;

  std::unique_ptr<ShareServer> server_;
  uint16_t port_ = 0;
};

struct AttackCase {
  std::string name;
  int addresses;
  int per_address;
  Style style;
};

TEST_F(ShareAttackTest, PupilsKeepJoiningWhileMachinesHoldConnections) {
  const AttackCase cases[] = {
      {"one address, wrong codes kept alive", 1, 120, Style::kWrongCodesKeptAlive},
      {"one address, slowloris", 1, 120, Style::kSlowloris},
      {"20 addresses, wrong codes kept alive", 20, 12, Style::kWrongCodesKeptAlive},
      {"20 addresses, slowloris", 20, 12, Style::kSlowloris},
  };
  for (const AttackCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    std::vector<std::string> sources;
    sources.reserve(static_cast<size_t>(c.addresses));
    for (int i = 0; i < c.addresses; ++i) sources.push_back(Source(0, 2 + i));
    int served = 0, fetched = 0;
    {
      Attackers attackers(port_, sources, c.per_address, c.style);
      const int slots = c.addresses * c.per_address;
      // In full swing: every connection tried, the server as full as they can make it.
      ASSERT_TRUE(Eventually([&] { return attackers.Connects() >= slots; }));
      const int most = c.addresses == 1 ? FairLimits{}.pending_per_address : kDefaultMaxConnections;
      if (c.style == Style::kSlowloris) {
        ASSERT_TRUE(Eventually([&] { return server_->Connections() >= most; }));
      }
      // The pupils come while the attack goes on: at least 80 of them, and for as long as
      // the attackers need to come back twice more (or ten seconds).
      const int before = attackers.Connects();
      const auto until = SteadyClock::now() + 10s;
      while (fetched < 80 ||
             (attackers.Connects() < before + 2 * slots && SteadyClock::now() < until)) {
        served += PupilServed(fetched++);
      }
      EXPECT_LE(server_->Connections(), kDefaultMaxConnections);
    }
    EXPECT_GE(served * 100, fetched * 95) << served << " of " << fetched;

    // The teacher hears of it once, with where it came from.
    support::RecordingDiagnostics heard;
    server_->TellNews(heard);
    server_->TellNews(heard);
    ASSERT_FALSE(heard.lines.empty());
    int refused = 0;
    for (size_t i = 0; i < heard.lines.size(); ++i) {
      if (heard.lines[i].find("the share refused") != 0) continue;
      ++refused;
      EXPECT_NE(heard.lines[i].find(c.addresses == 1 ? "from 127.0.0.2 (" : "from 127.0.0."),
                std::string::npos)
          << heard.lines[i];
      EXPECT_NE(heard.shown[i], "");
    }
    EXPECT_EQ(refused, 1);
    server_.reset();
  }
}

TEST_F(ShareAttackTest, AFullServerClosesAnIdleKeptAliveConnectionForANewcomer) {
  ShareSettings settings;
  settings.max_connections = 10;
  Start(settings);
  // Devices, each of its own address, fetch the page and keep their connections.
  auto fetch_and_keep = [&](const std::string& source) {
    int fd = Dial(source, port_);
    if (fd < 0) return -1;
    (void)SendAll(fd, "GET /" + std::string(kCode) + " HTTP/1.1\r\nHost: x\r\n\r\n");
    std::string answer = ReadUntil(fd, kPatience, [](const std::string& got) {
      return got.find("</html>") != std::string::npos;
    });
    if (StatusOf(answer) == 200) return fd;
    close(fd);
    return -1;
  };
  std::vector<int> idle;
  for (int i = 0; i < settings.max_connections; ++i) {
    idle.push_back(fetch_and_keep(Source(2, 1 + i)));
    ASSERT_GE(idle.back(), 0) << i;
  }
  ASSERT_EQ(server_->Connections(), settings.max_connections);
  // Newcomers are served at once, each in the place of the connection idle longest.
  std::vector<int> newcomers;
  for (int i = 0; i < 3; ++i) {
    newcomers.push_back(fetch_and_keep(Source(3, 1 + i)));
    EXPECT_GE(newcomers.back(), 0) << i;
  }
  EXPECT_EQ(server_->Connections(), settings.max_connections);
  std::vector<int> closed;
  for (size_t i = 0; i < idle.size(); ++i) {
    pollfd p{idle[i], POLLIN, 0};
    if (poll(&p, 1, 0) == 1 && ReadAll(idle[i], 100ms).empty())
      closed.push_back(static_cast<int>(i));
    close(idle[i]);
  }
  for (int fd : newcomers) close(fd);
  EXPECT_EQ(closed, (std::vector<int>{0, 1, 2}));
}

TEST_F(ShareAttackTest, ASuspectAddressTakesNoOnesPlaceWhenTheServerIsFull) {
  struct SuspectCase {
    std::string name;
    std::function<void(const std::string& source, uint16_t port)> make_suspect;
  };
  const SuspectCase cases[] = {
      {"a wrong code",
       [](const std::string& source, uint16_t port) {
         EXPECT_EQ(StatusOf(Fetch(source, port, "/abcdefgh")), 404);
       }},
      {"a connection that never asked",
       [](const std::string& source, uint16_t port) {
         int fd = Dial(source, port);
         ASSERT_GE(fd, 0);
         EXPECT_EQ(ReadAll(fd, kPatience), "");  // until the share closes it, asking nothing
         close(fd);
       }},
  };
  for (const SuspectCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShareSettings settings;
    settings.max_connections = 3;
    // For the connection that never asks; long enough for the pupils' connections below to
    // be kept while the test looks.
    settings.request_timeout = 2s;
    settings.limits.wrong_code_wait = 0ms;
    Start(settings);
    const std::string suspect = Source(4, 1);
    c.make_suspect(suspect, port_);
    // The server full of pupils' connections kept alive after their page, any of which a
    // newcomer may take the place of.
    std::vector<int> kept;
    for (int i = 0; i < settings.max_connections; ++i) {
      int fd = Dial(Source(4, 10 + i), port_);
      ASSERT_GE(fd, 0);
      ASSERT_TRUE(SendAll(fd, "GET /" + std::string(kCode) + " HTTP/1.1\r\nHost: x\r\n\r\n"));
      ASSERT_EQ(StatusOf(ReadUntil(fd, kPatience,
                                   [](const std::string& got) {
                                     return got.find("</html>") != std::string::npos;
                                   })),
                200);
      kept.push_back(fd);
    }
    ASSERT_TRUE(Eventually([&] { return server_->Connections() == settings.max_connections; }));
    EXPECT_EQ(Fetch(suspect, port_, "/" + std::string(kCode)), "");
    EXPECT_EQ(StatusOf(Fetch(Source(4, 20), port_, "/" + std::string(kCode))), 200);
    // In the place of one of the pupils' connections; the others still kept.
    int open = 0;
    for (int fd : kept) {
      pollfd p{fd, POLLIN, 0};
      open += poll(&p, 1, 0) == 0 ? 1 : 0;
      close(fd);
    }
    EXPECT_EQ(open, settings.max_connections - 1);
    server_.reset();
  }
}

TEST_F(ShareAttackTest, WrongCodesMakeTheirAddressWaitThenShutItOut) {
  ShareSettings settings;
  settings.limits.wrong_code_wait = 20ms;  // the share's own is a second per wrong code
  Start(settings);
  const std::string guesser = Source(0, 5);
  // Ten guesses, each when the address may ask again; while it waits, even the right code
  // gets the same refusal, so the answer says nothing of the code.
  int guesses = 0;
  while (guesses < settings.limits.wrong_codes_for_lockout) {
    std::string answer;
    ASSERT_TRUE(Eventually([&] {
      answer = Fetch(guesser, port_, "/" + std::to_string(10000000 + guesses));
      return StatusOf(answer) != 429;
    }));
    ASSERT_EQ(StatusOf(answer), 404) << answer;
    ++guesses;
    if (guesses < settings.limits.wrong_codes_for_lockout) {
      std::string waiting = Fetch(guesser, port_, "/" + std::string(kCode));
      // (A wait of 20 ms may just have passed on a busy machine.)
      if (StatusOf(waiting) != 200) {
        EXPECT_EQ(StatusOf(waiting), 429);
        EXPECT_NE(waiting.find("Retry-After: 1\r\n"), std::string::npos) << waiting;
      }
    }
  }
  // Shut out: nothing at all, for the right code too; the other addresses are served.
  EXPECT_EQ(Fetch(guesser, port_, "/" + std::string(kCode)), "");
  EXPECT_EQ(StatusOf(Fetch(Source(0, 6), port_, "/" + std::string(kCode))), 200);
  // In capitals the code is as good.
  std::string upper(kCode);
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(StatusOf(Fetch(Source(0, 6), port_, "/" + upper)), 200);
  // What a browser asks for by itself is no guess.
  for (int i = 0; i < 2 * settings.limits.wrong_codes_for_lockout; ++i) {
    ASSERT_EQ(StatusOf(Fetch(Source(0, 7), port_, "/favicon.ico")), 404) << i;
  }

  support::RecordingDiagnostics heard;
  server_->TellNews(heard);
  ASSERT_EQ(heard.lines.size(), 2u);
  EXPECT_EQ(heard.lines[0].rfind("the share refused ", 0), 0u) << heard.lines[0];
  EXPECT_NE(heard.lines[0].find("from 127.0.0.5 ("), std::string::npos) << heard.lines[0];
  EXPECT_EQ(heard.lines[1], "10 requests with a wrong join code, from 127.0.0.5 (10)");
  EXPECT_EQ(heard.shown[1], "");  // for standard error alone
  // More within the minute waits for the minute.
  EXPECT_EQ(StatusOf(Fetch(Source(0, 8), port_, "/abcdefgh")), 404);
  server_->TellNews(heard);
  EXPECT_EQ(heard.lines.size(), 2u);
}

TEST_F(ShareAttackTest, AViewerFloodingFramesOfAnyKindIsLetGo) {
  struct FloodCase {
    std::string name;
    std::string opening;
    std::string frame;
  };
  const FloodCase cases[] = {
      {"pings", "", EmptyFrame(0x89)},
      {"pongs", "", EmptyFrame(0x8a)},
      {"empty continuation frames", EmptyFrame(0x01), EmptyFrame(0x00)},
  };
  Start();
  machine::RgbFrame picture;
  machine::ChangedRows all;
  all.set();
  server_->ShowPicture(picture, all);
  support::ShareViewer pupil;  // from 127.0.0.1, reading the pictures
  ASSERT_TRUE(pupil.Open(port_, kCode, kPatience));
  ASSERT_TRUE(pupil.Next(kPatience));
  for (const FloodCase& c : cases) {
    SCOPED_TRACE(c.name);
    int fd = OpenRawViewer(Source(0, 9), port_);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Eventually([&] { return server_->Viewers() == 2; }));
    // Floods until the share cuts it off; a thousand frames at most, many times its limit.
    std::string flood = c.opening;
    for (int i = 0; i < 1000; ++i) flood += c.frame;
    (void)SendAll(fd, flood);
    EXPECT_TRUE(Eventually([&] { return server_->Viewers() == 1; }));
    // Whatever the share sent meanwhile, it ends with the connection closed.
    ReadAll(fd, kPatience);
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 1);
    char byte;
    EXPECT_LE(recv(fd, &byte, 1, 0), 0);
    close(fd);
  }
  // The pupil still follows.
  picture.bytes[0] = 99;
  machine::ChangedRows first;
  first.set(0);
  server_->ShowPicture(picture, first);
  EXPECT_TRUE(pupil.Next(kPatience));
}

// The whole program, headless on the real clock, sharing on a free port of the loopback:
// its standard error read as it comes.
class SharingProgram {
 public:
  explicit SharingProgram(const std::string& script) {
    std::ofstream(folder_.path() / "run.script") << script;
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(pipe_ends[1], STDERR_FILENO);
      if (chdir(folder_.path().c_str()) != 0) _exit(127);
      const char* program = ONDOKEI_BINARY_DIR "/app/ondokei";
      execl(program, program, "--headless", "--real-clock", "--sim", "--no-save",
            "--share=127.0.0.1:0", "--script", "run.script", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipe_ends[1]);
    err_ = pipe_ends[0];
  }
  ~SharingProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (err_ >= 0) close(err_);
  }
  // Standard error until `want` is in it (true), it ends or the time is up (false).
  bool ReadUntil(std::string_view want, std::chrono::milliseconds limit = kPatience) {
    errors += share::ReadUntil(err_, limit, [&](const std::string& got) {
      return (errors + got).find(want) != std::string::npos;
    });
    return errors.find(want) != std::string::npos;
  }
  // Waits for its end (its script's), keeping the rest of standard error; its exit code.
  int End() {
    errors += ReadAll(err_, kPatience);
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::path Folder() const { return folder_.path(); }

  std::string errors;

 private:
  support::TempFolder folder_;
  pid_t pid_ = -1;
  int err_ = -1;
};

TEST(ShareAttackProgramTest, TheTeacherIsToldOnceAndStandardErrorSaysFromWhere) {
  EnoughFiles();
  SharingProgram program("wait 12000\nstate end.json\n");
  ASSERT_TRUE(program.ReadUntil("sharing the screen with the class at http://127.0.0.1:"));
  ASSERT_TRUE(program.ReadUntil("\n", kPatience));
  const std::string at = "class at http://127.0.0.1:";
  const size_t from = program.errors.find(at) + at.size();
  const auto port = static_cast<uint16_t>(std::stoi(program.errors.substr(from)));

  // Machines open 20 connections each and send nothing: all but their share are refused.
  std::vector<int> held;
  auto attack = [&](int machine) {
    for (int i = 0; i < 20; ++i) {
      int fd = Dial(Source(0, machine), port);
      if (fd >= 0) held.push_back(fd);
    }
  };
  attack(2);
  attack(3);
  // Said at the program's next look at the server, which may come while the machines are
  // still being refused: how many were refused by then varies, the first machine is named.
  const std::string said = "ondokei: the share refused ";
  ASSERT_TRUE(program.ReadUntil(said)) << program.errors;
  ASSERT_TRUE(program.ReadUntil("\n", kPatience)) << program.errors;
  const size_t said_at = program.errors.find(said);
  const std::string line =
      program.errors.substr(said_at, program.errors.find('\n', said_at) - said_at);
  EXPECT_NE(line.find(" connections or requests, from 127.0.0.2 ("), std::string::npos) << line;
  // More refused within the minute: no more lines, no more messages.
  attack(4);
  EXPECT_EQ(program.End(), 0);
  for (int fd : held) close(fd);
  EXPECT_EQ(program.errors.find("the share refused"), program.errors.rfind("the share refused"))
      << program.errors;
  const std::string state = support::ReadFile(program.Folder() / "end.json");
  ASSERT_FALSE(state.empty());
  // Once in the history of what was shown (HostMessagesShown holds what stands now).
  const size_t history = state.find("\"HostMessages\":");
  ASSERT_NE(history, std::string::npos) << state;
  const std::string history_text = state.substr(history, state.find(']', history) - history);
  const size_t shown = history_text.find("127.0.0.2 (");
  EXPECT_NE(shown, std::string::npos) << state;
  EXPECT_EQ(shown, history_text.rfind("127.0.0.2 (")) << state;
}

}  // namespace
}  // namespace share
