// SPDX-License-Identifier: GPL-2.0-or-later
// The share's server over the loopback interface, with the test as its pupils.
#include "host/share/share_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <thread>

#include "host/share/picture_message.h"
#include "host/share/requests.h"
#include "tests/support/frames.h"
#include "tests/support/share_client.h"

namespace share {
namespace {

using namespace std::chrono_literals;
using machine::ChangedRows;
using machine::RgbFrame;
using support::Exchange;
using support::ShareViewer;

constexpr std::string_view kCode = "k7m2qa";
constexpr auto kPatience = 20s;  // for what should come at once, on a busy machine

// Waits until `condition` holds, up to kPatience.
template <typename Condition>
bool Eventually(Condition condition) {
  // The steady clock does not move when the system time is changed. The condition is tested before
  // the deadline, so one that holds at once costs no sleep.
  auto until = std::chrono::steady_clock::now() + kPatience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Each row has one colour, as 1920 bytes are 640 pixels of three, and rows seven apart share it.
// In Frame(10) the green of row 2 is 10 + 2 * 30 + 1 = 71. Sums above 255 wrap round.
RgbFrame Frame(uint8_t shade) {
  RgbFrame frame;
  for (size_t i = 0; i < frame.bytes.size(); ++i) {
    frame.bytes[i] = static_cast<uint8_t>(shade + (i / 1920) % 7 * 30 + (i % 3));
  }
  return frame;
}

using support::AllRows;
using support::NoisyFrame;

class ShareServerTest : public testing::Test {
 protected:
  // Sets address, port and code whatever the caller gave, so a test chooses only the other
  // settings. Port 0 lets the system pick a free port, which Port() then tells. It must return
  // void for the ASSERT macros to compile.
  void Start(ShareSettings settings = {}) {
    settings.address = "127.0.0.1";
    settings.port = 0;
    settings.code = std::string(kCode);
    auto started = ShareServer::Start(settings);
    ASSERT_TRUE(started.ok()) << started.error();
    server_ = std::move(*started);
    port_ = server_->Port();
    ASSERT_NE(port_, 0);
  }
  // `extra` must be whole header lines, each with its own line ending, as it goes in unchanged
  // between Host and Connection.
  std::string Get(std::string_view target, std::string_view extra = "") {
    return Exchange(port_,
                    "GET " + std::string(target) + " HTTP/1.1\r\nHost: x\r\n" + std::string(extra) +
                        "Connection: close\r\n\r\n",
                    kPatience);
  }
  // A viewer that has its first picture, and that picture.
  std::unique_ptr<ShareViewer> Join(RgbFrame& seen) {
    // Null means no connection, no picture in time or a message that did not apply, so callers
    // check before use. The message is applied over what `seen` already holds.
    auto viewer = std::make_unique<ShareViewer>();
    if (!viewer->Open(port_, kCode, kPatience)) return nullptr;
    std::optional<std::string> first = viewer->Next(kPatience);
    if (!first || !ApplyRows(*first, seen)) return nullptr;
    return viewer;
  }

  std::unique_ptr<ShareServer> server_;
  uint16_t port_ = 0;
};

TEST_F(ShareServerTest, ServesThePageAndAPlainPageForAWrongCode) {
  ShareSettings settings;
  settings.limits.wrong_code_wait = 0ms;  // the wrong codes here are no guesses to slow down
  Start(settings);
  EXPECT_EQ(Get("/k7m2qa").substr(0, 15), "HTTP/1.1 200 OK");
  std::string wrong = Get("/abcdef");
  EXPECT_EQ(wrong.substr(0, 12), "HTTP/1.1 404");
  EXPECT_NE(wrong.find("QR コード"), std::string::npos);
  // A path that climbs out of the share is refused both as written and with its dots
  // percent-encoded, so decoding must not open a way round.
  EXPECT_EQ(Get("/k7m2qa/../../../etc/passwd").substr(0, 12), "HTTP/1.1 404");
  EXPECT_EQ(Get("/k7m2qa/%2e%2e/%2e%2e/etc/passwd").substr(0, 12), "HTTP/1.1 404");
  std::string big = Get("/k7m2qa", "X-Pad: " + std::string(64 * 1024, 'a') + "\r\n");
  EXPECT_EQ(big.substr(0, 12), "HTTP/1.1 431");
}

TEST_F(ShareServerTest, AViewerGetsThePictureAtOnceThenWhatChanges) {
  Start();
  RgbFrame teacher = Frame(10);
  server_->ShowPicture(teacher, AllRows());
  RgbFrame seen;
  auto viewer = Join(seen);
  ASSERT_TRUE(viewer);
  EXPECT_EQ(seen.bytes, teacher.bytes);
  ASSERT_TRUE(Eventually([&] { return server_->Viewers() == 1; }));

  // Two rows change; the next message brings them alone.
  RgbFrame next = teacher;
  ChangedRows changed;
  for (int y : {5, 300}) {
    changed.set(y);
    std::fill_n(&next.bytes[y * 1920], 1920, 200);
  }
  server_->ShowPicture(next, changed);
  std::optional<std::string> message = viewer->Next(kPatience);
  ASSERT_TRUE(message);
  // Each changed row is one grey, so its 640 pixels take runs of 256, 256 and 128. The message
  // then comes to 1 + 2 * (4 + 3 * 4) = 33 bytes.
  EXPECT_LT(message->size(), 100u);
  // The message holds two rows alone, so it gives the right picture only over the first one, still
  // in `seen`.
  ASSERT_TRUE(ApplyRows(*message, seen));
  EXPECT_EQ(seen.bytes, next.bytes);

  // A late joiner gets the picture as it is now.
  RgbFrame late_seen;
  auto late = Join(late_seen);
  ASSERT_TRUE(late);
  EXPECT_EQ(late_seen.bytes, next.bytes);
  ASSERT_TRUE(Eventually([&] { return server_->Viewers() == 2; }));

  // The share ends: its viewers see the connection close.
  server_.reset();
  EXPECT_TRUE(viewer->Closed(kPatience));
  EXPECT_TRUE(late->Closed(kPatience));
}

TEST_F(ShareServerTest, WhatAViewerSendsIsDroppedAndTooMuchEndsIt) {
  Start();
  server_->ShowPicture(Frame(1), AllRows());
  RgbFrame seen;
  auto chatty = Join(seen);
  ASSERT_TRUE(chatty);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(chatty->Send("hello " + std::to_string(i), i % 2 == 0));
  // It is still a viewer: the next picture reaches it.
  RgbFrame next = Frame(2);
  server_->ShowPicture(next, AllRows());
  std::optional<std::string> message = chatty->Next(kPatience);
  ASSERT_TRUE(message && ApplyRows(*message, seen));
  EXPECT_EQ(seen.bytes, next.bytes);

  auto big = Join(seen);
  ASSERT_TRUE(big);
  ASSERT_TRUE(big->Send(std::string(kMaxViewerMessageBytes + 1, 'x'), true));
  EXPECT_TRUE(big->Closed(kPatience));

  auto flood = Join(seen);
  ASSERT_TRUE(flood);
  // Sends up to ten times the burst. A failed Send stops the loop, as the server may close the
  // connection midway.
  for (int i = 0; i < 10 * kViewerFrameBurst && flood->Send("x", false); ++i) {
  }
  EXPECT_TRUE(flood->Closed(kPatience));
  // Only `chatty` is left: its five small messages did not end it.
  EXPECT_TRUE(Eventually([&] { return server_->Viewers() == 1; }));
}

TEST_F(ShareServerTest, MalformedUpgradesAreRefusedAndTheShareGoesOn) {
  ShareSettings settings;
  settings.request_timeout = 500ms;       // a page answered keeps its connection until then
  settings.limits.wrong_code_wait = 0ms;  // the wrong code here is no guess to slow down
  Start(settings);
  const std::string upgrade =
      "Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n";
  const std::string key = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  struct Case {
    std::string name;
    std::string target;
    std::string headers;
  };
  // The first four cases each break one thing and keep the rest right. The last lacks the version
  // as well as the Upgrade header.
  const Case cases[] = {
      {"no key", "/k7m2qa/live", upgrade},
      {"bad version", "/k7m2qa/live",
       "Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 8\r\n" + key},
      {"wrong code", "/abcdef/live", upgrade + key},
      {"not the pictures", "/k7m2qa/run.csv", upgrade + key},
      {"no upgrade header", "/k7m2qa/live", "Connection: Upgrade\r\n" + key},
  };
  for (const Case& c : cases) {
    std::string answer = Exchange(
        port_, "GET " + c.target + " HTTP/1.1\r\nHost: x\r\n" + c.headers + "\r\n", kPatience);
    EXPECT_EQ(answer.find("101 Switching"), std::string::npos) << c.name;
    EXPECT_EQ(answer.substr(0, 9), "HTTP/1.1 ") << c.name;
  }
  EXPECT_EQ(server_->Viewers(), 0);
  RgbFrame seen;
  EXPECT_TRUE(Join(seen));
}

// Raises the limit of open files, if need be, for the thousand connections.
void EnoughFiles() {
  // Both ends of each connection are in this process, so a thousand may need about two thousand
  // descriptors. Without privileges the soft limit can rise only to the hard one: with a hard
  // limit of 1024 it ends there, and some calls of Connect may fail.
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 4096) {
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
    (void)setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// The caller owns the descriptor and must close it; -1 means that no socket or no connection was
// made. Nothing is sent, so the server is left waiting for a request.
int Connect(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST_F(ShareServerTest, AThousandIdleConnectionsNeitherPassTheLimitNorStallTheProgram) {
  EnoughFiles();
  ShareSettings settings;
  settings.request_timeout = 1s;
  Start(settings);

  // The program records meanwhile: a picture and a row every few milliseconds, each call
  // timed. None may take a good part of the half-second cadence.
  std::atomic<bool> recording{true};
  std::atomic<int64_t> longest_us{0};
  std::string expected = "sample,time,seconds,celsius\n";
  server_->SetRun("run.csv", expected);
  int rows = 0;
  // This thread alone changes `expected`, `rows` and `longest_us` while it runs. The first two are
  // plain variables, so the test must not read them before join().
  std::thread program([&] {
    RgbFrame frame = Frame(0);
    ChangedRows changed;
    changed.set(100);
    while (recording) {
      std::string line =
          std::to_string(rows) + ",2026-12-20T09:15:02," + std::to_string(rows) + ".0,21.00\n";
      // One byte of row 100 flips on each turn, moving along the row, so each picture differs from
      // the one before in the row marked as changed.
      frame.bytes[100 * 1920 + rows % 1920] ^= 0xff;
      auto before = std::chrono::steady_clock::now();
      server_->ShowPicture(frame, changed);
      server_->AppendRun(line);
      auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - before)
                      .count();
      longest_us = std::max<int64_t>(longest_us, took);
      expected += line;
      ++rows;
      std::this_thread::sleep_for(2ms);
    }
  });
  RgbFrame seen;
  auto viewer = Join(seen);
  ASSERT_TRUE(viewer);

  std::vector<int> idle;
  int most = 0;
  for (int i = 0; i < 1000; ++i) {
    int fd = Connect(port_);
    if (fd >= 0) idle.push_back(fd);
    if (i % 10 == 0) std::this_thread::sleep_for(1ms);  // slowly
    // Sampled after each attempt, since the number falls again as connections time out. The viewer
    // is counted too.
    most = std::max(most, server_->Connections());
  }
  EXPECT_LE(most, kDefaultMaxConnections);
  // The idle ones go after their time; the viewer stays.
  EXPECT_TRUE(Eventually([&] { return server_->Connections() == 1; }));
  EXPECT_EQ(server_->Viewers(), 1);
  for (int fd : idle) close(fd);
  // A pupil can still join, and the viewer still follows.
  RgbFrame joined_seen;
  EXPECT_TRUE(Join(joined_seen));
  bool followed = false;
  for (int i = 0; i < 100 && !followed; ++i) followed = viewer->Next(kPatience).has_value();
  EXPECT_TRUE(followed);

  recording = false;
  program.join();
  EXPECT_LT(longest_us, 250'000);
  // Fetched after the join, when no more rows come, so the file and `expected` can be compared
  // whole: a lost, doubled or misplaced row would show.
  std::string csv = Get("/k7m2qa/run.csv");
  ASSERT_NE(csv.find("\r\n\r\n"), std::string::npos);
  EXPECT_EQ(csv.substr(csv.find("\r\n\r\n") + 4), expected);
}

TEST_F(ShareServerTest, ASlowViewerSkipsToTheNewestPicture) {
  Start();
  RgbFrame seen;
  server_->ShowPicture(Frame(0), AllRows());
  auto slow = Join(seen);
  ASSERT_TRUE(slow);
  // Many pictures while the viewer reads nothing, more than the connection's buffers hold;
  // then it reads.
  constexpr int kPictures = 60;  // about 60 MB, many times what the buffers hold
  RgbFrame last;
  // Where no neighbouring pixels match, each is a run of its own: 256,000 runs of four bytes,
  // about 1 MB a picture. The loop ends before the viewer reads any of them, so ShowPicture must
  // not wait for a slow viewer, or the test would hang.
  for (int i = 1; i <= kPictures; ++i) {
    last = NoisyFrame(static_cast<unsigned>(i));
    server_->ShowPicture(last, AllRows());
  }
  int messages = 0;
  // Pictures may be missed, but not the last: the loop ends only when the viewer holds it exactly.
  // Fewer than 60 messages then show that some were skipped.
  while (seen.bytes != last.bytes) {
    std::optional<std::string> message = slow->Next(kPatience);
    ASSERT_TRUE(message && ApplyRows(*message, seen));
    ++messages;
  }
  EXPECT_LT(messages, kPictures);
}

TEST_F(ShareServerTest, AnAddressInUseIsAFailureNamingIt) {
  Start();
  ShareSettings settings;
  settings.address = "127.0.0.1";
  // The first server still holds this port, so the second cannot bind it.
  settings.port = port_;
  settings.code = "abcdef";
  const auto second = ShareServer::Start(settings);
  ASSERT_FALSE(second.ok());
  EXPECT_NE(second.error().find("127.0.0.1:" + std::to_string(port_)), std::string::npos)
      << second.error();
  settings.address = "not-an-address";
  EXPECT_FALSE(ShareServer::Start(settings).ok());
}

}  // namespace
}  // namespace share
