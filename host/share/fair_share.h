// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Fair shares of the class share's server: what each address may do, so that one machine
// on the school network (or twenty) can neither fill the server nor guess the join code.
// All of it is the server thread's own; times are handed in, so tests run it on a clock of
// their own. No Boost here.
//
// The limits are on addresses, not on connections: the tabs of one browser, or the pupils
// behind one proxy, share their connections as they like. What counts:
// - connections that are not a viewer yet: at most 8 at once;
// - requests: a budget of 600 a minute, refilled as the minute goes;
// - wrong codes: the n-th in a minute makes the address wait n seconds before its next
//   request; the 10th shuts it out for a minute.
// Viewers (their WebSocket open under the right code) count only against the server's total.

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace share {

using Clock = std::chrono::steady_clock;
using Address = uint32_t;  // an IPv4 address, in host order

struct FairLimits {
  int pending_per_address = 8;       // more than a browser opens to one server (6, and a WebSocket)
  int requests_per_minute = 600;     // the pages of a class behind one proxy, five requests each
  int wrong_codes_for_lockout = 10;  // in a minute
  std::chrono::milliseconds wrong_code_wait{1000};  // times the wrong codes of the minute
  std::chrono::milliseconds lockout{60000};
};
inline constexpr std::chrono::seconds kWrongCodeWindow{60};

// What a viewer may send on its WebSocket: frames of every kind (data, continuation, ping,
// pong, close), a burst and then a steady rate. A browser sends a pong now and then.
inline constexpr int kViewerFrameBurst = 20;
inline constexpr int kViewerFramesPerSecond = 10;

// "a.b.c.d".
std::string AddressText(Address address);

// The verdict on a connection or a request: go on, or wait this long (then try again).
struct Verdict {
  bool allowed = true;
  std::chrono::milliseconds wait{0};  // when refused; 0 for "as soon as there is room"
};

class AddressLedger {
 public:
  explicit AddressLedger(const FairLimits& limits = {}) : limits_(limits) {}

  // A new connection from `address`, not a viewer yet. Refused while the address is shut
  // out or holds its share of connections already; an allowed one is counted until Released.
  Verdict Connect(Address address, Clock::time_point now);
  // A connection counted by Connect ended, or became a viewer.
  void Release(Address address);
  // A request from `address`: refused while it waits for a wrong code or has spent its
  // budget.
  Verdict Request(Address address, Clock::time_point now);
  // The request had a wrong code: the address waits before its next one.
  void WrongCode(Address address, Clock::time_point now);

  // A connection of `address` ended without a whole request: it timed out, or was let go,
  // before its request came (or while it came).
  void Stuck(Address address, Clock::time_point now);
  // Whether the address, in the last minute, gave a wrong code or held a connection that
  // ended without a whole request: when the server is full, its connections are let go
  // first, and it takes no one's place.
  bool Suspect(Address address, Clock::time_point now) const;

  // Connections counted for `address` now.
  int Pending(Address address) const;
  // Addresses the ledger keeps anything of (those idle long enough are forgotten).
  size_t Size() const { return records_.size(); }

 private:
  struct Record {
    int pending = 0;
    double tokens = 0;
    Clock::time_point filled;
    std::deque<Clock::time_point> wrong;     // the wrong codes of the last minute
    Clock::time_point wait_until;            // no request before
    Clock::time_point shut_until;            // no connection before
    std::optional<Clock::time_point> stuck;  // the last connection that ended so
  };
  Record& At(Address address, Clock::time_point now);
  void Forget(Clock::time_point now);

  const FairLimits limits_;
  std::unordered_map<Address, Record> records_;
  Clock::time_point last_forget_;
};

// Counts what was done to or by each address, for telling once in a while ("from
// 127.0.0.2 (40), 127.0.0.3 (12) and 18 more").
class Tally {
 public:
  void Add(Address address, int count = 1);
  bool Empty() const { return total_ == 0; }
  int Total() const { return total_; }
  // The addresses with the most first, at most `shown` of them, then how many more.
  std::string Where(size_t shown = 5) const;
  void Clear();

 private:
  static constexpr size_t kMostAddresses = 4096;  // beyond, counted as "others"
  std::map<Address, int> counts_;
  int others_ = 0;
  int total_ = 0;
};

// Counts the frames of the bytes a viewer sends (masked WebSocket frames, as every client
// sends them) and whether they stay within the viewer's limit.
class FrameCounter {
 public:
  explicit FrameCounter(Clock::time_point now) : filled_(now) {}
  // Bytes as they arrived; false once the viewer has sent more frames than it may.
  bool Feed(const uint8_t* bytes, size_t size, Clock::time_point now);
  uint64_t Frames() const { return frames_; }

 private:
  bool Take(Clock::time_point now);

  // Where in a frame the next byte is: its first two bytes, the extended length, the mask,
  // the payload.
  enum class Part { kFirst, kLength, kExtended, kMask, kPayload };
  Part part_ = Part::kFirst;
  int extended_left_ = 0;
  uint64_t payload_left_ = 0;
  int mask_left_ = 0;
  uint64_t frames_ = 0;
  double tokens_ = kViewerFrameBurst;
  Clock::time_point filled_;
};

}  // namespace share
