// SPDX-License-Identifier: GPL-2.0-or-later
// The whole program on the real clock (--real-clock) against a byte-level fake box on a real
// pseudo-terminal that answers late or sends noise for a while: the box's genuine answers,
// its late answers and its noise are different bytes, so every reading and every recorded
// sample shows where it came from.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/box_link.h"
#include "core/number_text.h"
#include "core/sensor_tables.h"
#include "sim/pty_server.h"
#include "tests/support/byte_box.h"
#include "tests/support/program_run.h"

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr uint8_t kGenuineBefore = 100;
constexpr uint8_t kGenuineAfter = 110;
constexpr uint8_t kLate = 150;
constexpr uint8_t kNoise = 200;

// The box: it always answers the handshake at once; a read command is answered at once
// with its genuine byte, or late with kLate, or not at all while it sends noise.
struct FaultyBox {
  enum Mode { kInTime, kLateAnswers, kNoiseOnly };
  std::atomic<Mode> mode{kInTime};
  std::atomic<int> late_ms{0};
  std::atomic<uint8_t> genuine{kGenuineBefore};
  std::atomic<bool> watch_for_first{false};  // note the time of the next answer in time
  std::atomic<Clock::rep> first_in_time{0};
  int zeros = 0;  // on the box's thread only

  std::vector<support::ByteBox::Piece> operator()(uint8_t byte) {
    const int zeros_before = zeros;
    zeros = byte == 0 ? zeros + 1 : 0;
    if (byte == 255 && zeros_before >= 3) return {{milliseconds(0), core::kBoxIdentification}};
    if (byte != 242) return {};
    switch (mode.load()) {
      case kInTime:
        if (watch_for_first.exchange(false)) {
          first_in_time = Clock::now().time_since_epoch().count();
        }
        return {{milliseconds(0), std::string(1, static_cast<char>(genuine.load()))}};
      case kLateAnswers:
        return {{milliseconds(late_ms.load()), std::string(1, static_cast<char>(kLate))}};
      case kNoiseOnly:
        break;
    }
    return {};
  }
};

struct Case {
  const char* name;
  FaultyBox::Mode fault;
  int late_ms;
};

// Measuring while the box goes wrong: no sample is anything but a genuine answer, and the
// measurement stops as with a silent box. Then, stopped, the live reading through a second
// spell: no reading is a late answer or noise, and a second after the box answers in time
// again the readings count again. Standard error says when the line turned unreliable and
// when it was quiet again, once each time. The script waits for two samples before the
// fault and for the box that tells of it, however slow the machine.
TEST(RealClockLinkTest, LateAnswersAndNoiseAreNeverReadings) {
  const auto& table = core::BuiltInAirTable();
  for (const uint8_t b : {kGenuineAfter, kLate, kNoise}) ASSERT_NE(table[b], table[kGenuineBefore]);
  for (const Case& c : {Case{"answers 120 ms late", FaultyBox::kLateAnswers, 120},
                        Case{"answers 300 ms late", FaultyBox::kLateAnswers, 300},
                        Case{"noise and no answers", FaultyBox::kNoiseOnly, 0}}) {
    SCOPED_TRACE(c.name);
    FaultyBox box;
    box.late_ms = c.late_ms;
    support::ByteBox device([&box](uint8_t byte) { return box(byte); });
    // The noise starts before the program goes on: its first byte is on the line, not held
    // back by a busy machine until a command wakes the box.
    const auto go_wrong = [&] {
      box.mode = c.fault;
      if (c.fault != FaultyBox::kNoiseOnly) return;
      const int written = device.NoiseWritten();
      device.SetNoise(kNoise, milliseconds(70));
      const auto give_up = Clock::now() + std::chrono::seconds(10);
      while (device.NoiseWritten() == written && Clock::now() < give_up) {
        std::this_thread::sleep_for(milliseconds(1));
      }
    };
    const auto go_right = [&](uint8_t genuine) {
      device.SetNoise(0, milliseconds(0));
      box.genuine = genuine;
      box.watch_for_first = genuine == kGenuineAfter;
      box.mode = FaultyBox::kInTime;
    };
    std::string script =
        "wait 400\nclick Pirun.Start\nuntil SampleCount >= 2 within 20000\nstate fault1\n"
        "until MsgBox.Visible == 1 within 30000\nstate told\n"
        "click MsgBox.OK\nstate ok\nwait 1500\nstate fault2\n";
    for (int i = 0; i < 10; ++i) script += "wait 200\nstate f" + std::to_string(i) + "\n";
    script += "state in_time\n";
    for (int i = 0; i < 15; ++i) script += "wait 100\nstate b" + std::to_string(i) + "\n";
    std::map<std::string, Clock::time_point> taken;
    support::RunHooks hooks;
    hooks.capture_errors = true;
    hooks.at_state = [&](const std::string& name) {
      taken[name] = Clock::now();
      if (name == "fault1" || name == "fault2") go_wrong();
      if (name == "ok") go_right(kGenuineBefore);
      if (name == "in_time") go_right(kGenuineAfter);
    };
    support::ProgramRun run(script, {"--real-clock", "--com1=" + device.Path()}, {}, hooks);
    ASSERT_EQ(run.exit_code, 0);

    const auto& told = run.State("told");
    EXPECT_TRUE(told.Bool("MsgBox.Visible"));
    EXPECT_EQ(told.Str("Pirun.Start.Caption"), "スタート");
    const int samples = static_cast<int>(told.Num("SampleCount"));
    EXPECT_GE(samples, 2);
    for (int i = 0; i < samples; ++i) {
      EXPECT_EQ(told.state->TempSeries[static_cast<size_t>(i)], table[kGenuineBefore] * 100.0f)
          << "sample " << i;
    }
    for (const auto& [name, snapshot] : run.states) {
      const auto reply = static_cast<uint8_t>(snapshot.Num("PortReply"));
      if (name[0] == 'b') {
        EXPECT_TRUE(reply == kGenuineBefore || reply == kGenuineAfter) << name << ": " << +reply;
      } else {
        EXPECT_EQ(reply, kGenuineBefore) << name;
      }
    }
    // The first state that shows the box's new genuine byte.
    Clock::time_point counted{};
    for (int i = 0; i < 15 && counted == Clock::time_point{}; ++i) {
      const std::string name = "b" + std::to_string(i);
      if (run.State(name).Num("PortReply") == kGenuineAfter) counted = taken[name];
    }
    ASSERT_NE(counted, Clock::time_point{}) << "no reading counted after the box was right again";
    ASSERT_NE(box.first_in_time.load(), 0);
    const Clock::time_point answered{Clock::duration(box.first_in_time.load())};
    EXPECT_LE(counted - answered, milliseconds(1000));

    const auto count = [&](const std::string& words) {
      int n = 0;
      for (size_t at = run.errors.find(words); at != std::string::npos;
           at = run.errors.find(words, at + 1)) {
        ++n;
      }
      return n;
    };
    const int unreliable = count("is unreliable");
    EXPECT_GE(unreliable, 1) << run.errors;
    EXPECT_LE(unreliable, 2) << run.errors;
    EXPECT_EQ(count("is quiet again"), unreliable) << run.errors;
  }
}

// A box that answers the handshake at once and every read command `late` after that
// command, each on its own time: a slow answer does not hold the next one up.
class LateBox {
 public:
  LateBox(uint8_t answer, milliseconds late)
      : answer_(answer), late_(late), pty_(support::MakePseudoTerminal()) {
    if (pty_.master.Valid()) thread_ = std::thread([this] { Serve(); });
  }
  ~LateBox() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  LateBox(const LateBox&) = delete;
  LateBox& operator=(const LateBox&) = delete;
  const std::string& Path() const { return pty_.path; }
  int Answered() const { return answered_; }

 private:
  void Write(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size() && !stop_) {
      const ssize_t n = ::write(pty_.master.Get(), bytes.data() + done, bytes.size() - done);
      if (n > 0) done += static_cast<size_t>(n);
      if (n <= 0) std::this_thread::sleep_for(milliseconds(1));
    }
  }
  void Serve() {
    std::deque<Clock::time_point> due;
    int zeros = 0;
    while (!stop_) {
      while (!due.empty() && Clock::now() >= due.front()) {
        Write(std::string(1, static_cast<char>(answer_)));
        due.pop_front();
        ++answered_;
      }
      pollfd p{pty_.master.Get(), POLLIN, 0};
      if (::poll(&p, 1, 1) <= 0 || !(p.revents & POLLIN)) continue;
      uint8_t bytes[64];
      const ssize_t n = ::read(pty_.master.Get(), bytes, sizeof bytes);
      for (ssize_t i = 0; i < n; ++i) {
        if (bytes[i] == 255 && zeros >= 3) Write(core::kBoxIdentification);
        if (bytes[i] == 242) due.push_back(Clock::now() + late_);
        zeros = bytes[i] == 0 ? zeros + 1 : 0;
      }
    }
  }

  uint8_t answer_;
  milliseconds late_;
  PseudoTerminal pty_;
  std::atomic<int> answered_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Every answer comes 560 ms after its command, past the late-answer limit, so that it can
// fall into the read wait of a later command: no such answer is ever recorded or shown as the
// live value, and the measurement stops as with a silent box.
TEST(RealClockLinkTest, AnswersLaterThanTheLimitAreNeverReadings) {
  const auto& table = core::BuiltInAirTable();
  ASSERT_NE(table[kLate], table[0]);
  LateBox box(kLate, milliseconds(560));
  std::string script = "click Pirun.Start\n";
  for (int i = 0; i < 40; ++i) script += "wait 100\nstate s" + std::to_string(i) + "\n";
  support::ProgramRun run(script, {"--real-clock", "--com1=" + box.Path()});
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_GE(box.Answered(), 3);  // the late answers did come
  const std::string late_text = "  " + core::NumberText(static_cast<float>(table[kLate]));
  for (const auto& [name, snapshot] : run.states) {
    EXPECT_NE(snapshot.Num("PortReply"), kLate) << name;
    EXPECT_NE(snapshot.Str("Pirun.Text1.Text"), late_text) << name;
    EXPECT_EQ(snapshot.Num("SampleCount"), 0) << name;
  }
  EXPECT_TRUE(run.State("s39").Bool("MsgBox.Visible"));  // the box is said to be silent
}

// A noise byte comes right before the box's own answer to every 14th command (about every
// two seconds): that reading
// is no sample, and every sample is the box's genuine byte.
TEST(RealClockLinkTest, NoiseRightBeforeTheAnswerIsNeverRecorded) {
  const auto& table = core::BuiltInAirTable();
  ASSERT_NE(table[kNoise], table[kGenuineBefore]);
  std::atomic<int> commands{0};
  std::atomic<int> noisy{0};
  int zeros = 0;  // on the box's thread only
  support::ByteBox device([&](uint8_t byte) -> std::vector<support::ByteBox::Piece> {
    const int zeros_before = zeros;
    zeros = byte == 0 ? zeros + 1 : 0;
    if (byte == 255 && zeros_before >= 3) return {{milliseconds(0), core::kBoxIdentification}};
    if (byte != 242) return {};
    const std::string genuine(1, static_cast<char>(kGenuineBefore));
    if (++commands % 14 != 0) return {{milliseconds(0), genuine}};
    ++noisy;
    return {{milliseconds(0), std::string(1, static_cast<char>(kNoise))},
            {milliseconds(3), genuine}};
  });
  support::ProgramRun run("click Pirun.Start\nwait 7000\nclick Pirun.Start\nstate end\n",
                          {"--real-clock", "--com1=" + device.Path()});
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_GE(noisy.load(), 3);
  const auto& end = run.State("end");
  const int samples = static_cast<int>(end.Num("SampleCount"));
  EXPECT_GE(samples, 1);
  for (int i = 0; i < samples; ++i) {
    EXPECT_EQ(end.state->TempSeries[static_cast<size_t>(i)], table[kGenuineBefore] * 100.0f)
        << "sample " << i;
  }
}

}  // namespace
}  // namespace sim
