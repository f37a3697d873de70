// SPDX-License-Identifier: GPL-2.0-or-later
// A class of pupils for the share's benchmark: N WebSocket viewers (each a thread of its
// own) that watch for S seconds and report the bytes each took per second.
//
//   share_viewers watch PORT CODE N SECONDS    viewers of a running program's share
//   share_viewers latency N SECONDS            a server of its own fed like a recording
//                                              (a picture every half second): the time from
//                                              a picture handed over to its arrival
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/share/picture_message.h"
#include "host/share/share_server.h"
#include "tests/support/share_client.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Watched {
  uint64_t bytes = 0;
  int messages = 0;
  bool joined = false;
};

// Each viewer's picture tells which frame it is by its top-left pixel.
Watched Watch(uint16_t port, const std::string& code, Clock::time_point until,
              const std::vector<Clock::time_point>* sent, std::vector<double>* latencies,
              std::mutex* lock) {
  Watched watched;
  support::ShareViewer viewer;
  if (!viewer.Open(port, code, 10s)) return watched;
  watched.joined = true;
  machine::RgbFrame frame;
  while (Clock::now() < until) {
    std::optional<std::string> message = viewer.Next(2s);
    if (!message) break;
    Clock::time_point now = Clock::now();
    ++watched.messages;
    if (sent != nullptr && share::ApplyRows(*message, frame)) {
      size_t index = frame.bytes[0] | (frame.bytes[1] << 8);
      std::lock_guard guard(*lock);
      if (index > 0 && index < sent->size()) {
        latencies->push_back(
            std::chrono::duration<double, std::milli>(now - (*sent)[index]).count());
      }
    }
  }
  watched.bytes = viewer.BytesReceived();
  return watched;
}

int Report(const std::vector<Watched>& all, double seconds) {
  int joined = 0;
  uint64_t bytes = 0;
  for (const Watched& w : all) {
    joined += w.joined;
    bytes += w.bytes;
  }
  std::printf("viewers %d of %zu, bytes per viewer per second %.0f\n", joined, all.size(),
              joined ? static_cast<double>(bytes) / seconds / joined : 0.0);
  return joined == static_cast<int>(all.size()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool watch = args.size() == 5 && args[0] == "watch";
  const bool latency = args.size() == 3 && args[0] == "latency";
  if (!watch && !latency) {
    std::fprintf(stderr, "usage: share_viewers watch PORT CODE N SECONDS | latency N SECONDS\n");
    return 2;
  }
  const int count = std::stoi(args[watch ? 3 : 1]);
  const double seconds = std::stod(args[watch ? 4 : 2]);
  const Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));

  std::unique_ptr<share::ShareServer> server;
  uint16_t port = 0;
  std::string code;
  if (watch) {
    port = static_cast<uint16_t>(std::stoi(args[1]));
    code = args[2];
  } else {
    share::ShareSettings settings;
    settings.address = "127.0.0.1";
    settings.port = 0;
    settings.code = code = "bench1";
    auto started = share::ShareServer::Start(settings);
    if (!started.ok()) return 1;
    server = std::move(*started);
    port = server->Port();
  }

  std::vector<Clock::time_point> sent(1);
  sent.reserve(10000);
  std::vector<double> latencies;
  std::mutex lock;
  std::vector<Watched> watched(static_cast<size_t>(count));
  std::vector<std::thread> viewers;
  viewers.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    viewers.emplace_back([&, i] {
      watched[static_cast<size_t>(i)] =
          Watch(port, code, until, latency ? &sent : nullptr, &latencies, &lock);
    });
  }
  if (latency) {
    // A recording's picture: a sample's few changed rows (the chart's new step, the clock's
    // digits) every half second; the top-left pixel numbers the frame.
    machine::RgbFrame frame;
    std::this_thread::sleep_for(1s);  // the viewers join
    for (size_t index = 1; Clock::now() + 600ms < until; ++index) {
      machine::ChangedRows rows;
      rows.set(0);
      for (int y = 100; y < 130; ++y) rows.set(static_cast<size_t>(y));
      frame.bytes[0] = static_cast<uint8_t>(index & 0xff);
      frame.bytes[1] = static_cast<uint8_t>(index >> 8);
      for (int y = 100; y < 130; ++y) frame.bytes[(y * 640 + index % 640) * 3] = 255;
      {
        std::lock_guard guard(lock);
        sent.push_back(Clock::now());
      }
      server->ShowPicture(frame, rows);
      std::this_thread::sleep_for(500ms);
    }
  }
  for (std::thread& viewer : viewers) viewer.join();
  int status = Report(watched, seconds);
  if (latency) {
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) return 1;
    std::printf("latency ms: median %.2f, 99th %.2f, max %.2f over %zu pictures\n",
                latencies[latencies.size() / 2], latencies[latencies.size() * 99 / 100],
                latencies.back(), latencies.size());
  }
  return status;
}
