// SPDX-License-Identifier: GPL-2.0-or-later
// The class share as the program runs it: it looks on at the frames and the run's events
// and hands them to its server, with the test as the pupils over the loopback interface.
#include "host/share/class_share.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/share/picture_message.h"
#include "records/run_events.h"
#include "tests/support/frames.h"
#include "tests/support/recording.h"
#include "tests/support/share_client.h"
#include "tests/support/temp_folder.h"

namespace share {
namespace {

using namespace std::chrono_literals;
using machine::ChangedRows;
using machine::RgbFrame;
using records::RunEvent;

constexpr auto kPatience = 20s;  // for what should come at once, on a busy machine
constexpr platform::Nanos kHalfSecond = 500 * platform::kNanosPerMilli;
constexpr int kRowBytes = machine::kPlaneWidth * 3;

// A front end that keeps what the share shows over the picture.
class OverlayFrontEnd final : public machine::FrontEnd {
 public:
  std::optional<machine::InputEvent> WaitEvent(platform::Nanos) override { return std::nullopt; }
  void Present(const RgbFrame&) override {}
  void ShowOverlay(machine::OverlayOwner owner,
                   const std::vector<machine::OverlayItem>& items) override {
    if (owner == machine::OverlayOwner::kShare) shown = items;
  }
  std::vector<machine::OverlayItem> shown;
};

// Keeps the line of every sample's event, in order.
class SampleLines final : public records::RunObserver {
 public:
  void OnRunEvent(const RunEvent& event) override {
    if (event.kind == RunEvent::Kind::kSample) lines += event.line;
  }
  std::string lines;
};

using support::AllRows;
using support::NoisyFrame;

class ClassShareTest : public testing::Test {
 protected:
  ClassShareTest()
      : share_(
            diagnostics_, front_end_, [this]() -> const RgbFrame& { return *frame_; }, "127.0.0.1",
            0),
        recorder_({&share_, &lines_}) {}

  // Starts the share and reads its port and code from its address.
  void Start() {
    share_.Start();
    ASSERT_TRUE(share_.Sharing());
    const std::string address = share_.Address();
    const size_t colon = address.rfind(':');
    const size_t slash = address.find('/', colon);
    ASSERT_NE(slash, std::string::npos) << address;
    port_ = static_cast<uint16_t>(std::stoi(address.substr(colon + 1, slash - colon - 1)));
    code_ = address.substr(slash + 1);
  }
  // The run's download: its file name and its text.
  std::pair<std::string, std::string> Download() {
    const std::string answer = support::Exchange(
        port_, "GET /" + code_ + "/run.csv HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
        kPatience);
    const size_t name_at = answer.find("filename=\"");
    const size_t body_at = answer.find("\r\n\r\n");
    if (name_at == std::string::npos || body_at == std::string::npos) return {};
    const size_t name_end = answer.find('"', name_at + 10);
    return {answer.substr(name_at + 10, name_end - name_at - 10), answer.substr(body_at + 4)};
  }
  void Sample(int index, std::time_t time, float hundredths) {
    recorder_.Sample(index, index * kHalfSecond, time, hundredths);
  }

  support::RecordingDiagnostics diagnostics_;
  OverlayFrontEnd front_end_;
  std::unique_ptr<RgbFrame> frame_ = std::make_unique<RgbFrame>(NoisyFrame(0));
  ClassShare share_;
  SampleLines lines_;
  records::RunRecorder recorder_;
  uint16_t port_ = 0;
  std::string code_;
};

const std::string kHeader = std::string(records::kRunHeader) + "\n";

// Rows of the picture and of the run that change while a message is on its way to a viewer
// that reads nothing: each is only marked meanwhile, and every one reaches the viewer once
// it reads, in order, none skipped.
TEST_F(ClassShareTest, EveryRowReachesAViewerWhileAWriteIsInFlight) {
  const std::time_t t0 = support::LocalMoment(2026, 12, 20, 9, 15, 2);
  Sample(0, t0, 2100);  // before the share: kept from the events
  Start();
  ASSERT_EQ(Download().second, kHeader + lines_.lines);
  support::ShareViewer viewer;
  ASSERT_TRUE(viewer.Open(port_, code_, kPatience));
  auto seen = std::make_unique<RgbFrame>();
  std::optional<std::string> first = viewer.Next(kPatience);
  ASSERT_TRUE(first && ApplyRows(*first, *seen));
  ASSERT_EQ(seen->bytes, frame_->bytes);

  // Large pictures the viewer does not read, many times what the connection's buffers
  // hold, so that a message stays on its way. Each request to the server is answered after
  // the server took the picture handed over before it: the pictures go out one by one.
  for (unsigned i = 1; i <= 60; ++i) {
    *frame_ = NoisyFrame(i);
    share_.FrameShown(*frame_, AllRows());
    ASSERT_EQ(Download().second, kHeader + lines_.lines);
  }
  // Then a few rows at a time, and a sample with each: every row of the picture changes
  // once more while the viewer still reads nothing.
  constexpr int kBand = 16;
  for (int top = 0, index = 1; top < machine::kPlaneHeight; top += kBand, ++index) {
    ChangedRows band;
    for (int y = top; y < std::min(top + kBand, machine::kPlaneHeight); ++y) {
      band.set(static_cast<size_t>(y));
      std::fill_n(&frame_->bytes[static_cast<size_t>(y) * kRowBytes], kRowBytes,
                  static_cast<uint8_t>(y));
    }
    share_.FrameShown(*frame_, band);
    Sample(index, t0 + index / 2, static_cast<float>(2100 + index));
    ASSERT_EQ(Download().second, kHeader + lines_.lines) << "after sample " << index;
  }
  // The viewer reads: it ends with the teacher's picture, every row of it.
  while (seen->bytes != frame_->bytes) {
    std::optional<std::string> message = viewer.Next(kPatience);
    ASSERT_TRUE(message) << "the viewer's picture never became the teacher's";
    ASSERT_TRUE(ApplyRows(*message, *seen));
  }
  EXPECT_EQ(Download().second, kHeader + lines_.lines);
}

// What the viewers download follows the run's events: a new run from its start event (its
// name from its first sample), a kept run from its continuation, nothing after a reset.
TEST_F(ClassShareTest, TheDownloadFollowsTheRunsEvents) {
  const std::time_t t0 = support::LocalMoment(2026, 12, 20, 9, 15, 2);
  const std::time_t t1 = support::LocalMoment(2026, 12, 21, 10, 0, 0);
  const std::vector<records::RunRow> kept = {{records::LocalTimeOf(t1), 0, 1800},
                                             {records::LocalTimeOf(t1), 5, 1850}};
  Start();
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string name;  // none where there is no run: nothing to download
    std::string text;
  };
  const std::string run1 = kHeader + "0,2026-12-20T09:15:02,0.0,21.00\n";
  const std::string kept_text =
      kHeader + "0,2026-12-21T10:00:00,0.0,18.00\n1,2026-12-21T10:00:00,0.5,18.50\n";
  const Step steps[] = {
      {"nothing recorded", [] {}, "", ""},
      {"a new run", [&] { Sample(0, t0, 2100); }, "20261220-091502.csv", run1},
      {"its next sample", [&] { Sample(1, t0 + 1, 2150); }, "20261220-091502.csv",
       run1 + "1,2026-12-20T09:15:03,0.5,21.50\n"},
      {"a reset", [&] { recorder_.Reset(); }, "", ""},
      {"a run after the reset", [&] { Sample(0, t0 + 60, 2200); }, "20261220-091602.csv",
       kHeader + "0,2026-12-20T09:16:02,0.0,22.00\n"},
      {"a kept run opened", [&] { recorder_.Continue(kept); }, "20261221-100000.csv", kept_text},
      {"a sample after it, on by the time since its last", [&] { Sample(2, t1 + 30, 1900); },
       "20261221-100000.csv", kept_text + "2,2026-12-21T10:00:30,30.5,19.00\n"},
  };
  for (const Step& step : steps) {
    step.act();
    const auto [name, text] = Download();
    EXPECT_EQ(name, step.name) << step.what;
    EXPECT_EQ(text, step.text) << step.what;
  }
}

// The code stands until the front end takes it away (the front end keeps the key or click
// for itself); the badge stays while shared and counts the viewers.
TEST_F(ClassShareTest, TheCodeGoesAtInputAndTheBadgeCountsTheViewers) {
  Start();
  ASSERT_EQ(front_end_.shown.size(), 2u);
  EXPECT_EQ(front_end_.shown[0].text, share_.Address());
  EXPECT_TRUE(front_end_.shown[0].goes_at_input);
  EXPECT_GT(front_end_.shown[0].modules_wide, 0);
  EXPECT_FALSE(front_end_.shown[1].goes_at_input);
  EXPECT_EQ(front_end_.shown[1].text, "見せています　0人");
  const uint64_t code_id = front_end_.shown[0].id;

  support::ShareViewer viewer;
  ASSERT_TRUE(viewer.Open(port_, code_, kPatience));
  ASSERT_TRUE(viewer.Next(kPatience));
  // The viewer counts once the share looks; the code keeps its id, so that a front end
  // that took it away keeps it away.
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (front_end_.shown[1].text != "見せています　1人" &&
         std::chrono::steady_clock::now() < until) {
    (void)share_.Look(0);
    std::this_thread::yield();
  }
  EXPECT_EQ(front_end_.shown[1].text, "見せています　1人");
  EXPECT_EQ(front_end_.shown[0].id, code_id);

  share_.Stop();
  EXPECT_TRUE(front_end_.shown.empty());
  EXPECT_TRUE(viewer.Closed(kPatience));
  // Shared again: a new code item, shown anew.
  Start();
  ASSERT_FALSE(front_end_.shown.empty());
  EXPECT_NE(front_end_.shown[0].id, code_id);
}

}  // namespace
}  // namespace share
