// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/share/fair_share.h"

#include <algorithm>
#include <vector>

namespace share {
namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

constexpr auto kForgetEvery = std::chrono::seconds(60);
constexpr size_t kForgetAbove = 100000;  // addresses kept before forgetting sooner
constexpr auto kForgetAtMost = std::chrono::seconds(1);

// duration_cast cuts off fractions, so 0.4 ms left would become 0, which a Verdict uses for "as
// soon as there is room"; the floor of 1 ms keeps a timed wait apart from that.
milliseconds Until(Clock::time_point then, Clock::time_point now) {
  return std::max(milliseconds(1), duration_cast<milliseconds>(then - now));
}

}  // namespace

std::string AddressText(Address address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xff) + "." +
         std::to_string((address >> 8) & 0xff) + "." + std::to_string(address & 0xff);
}

AddressLedger::Record& AddressLedger::At(Address address, Clock::time_point now) {
  // Once a minute; more often (but not at every call) while many addresses are kept.
  const auto since = now - last_forget_;
  if (since >= kForgetEvery || (records_.size() > kForgetAbove && since >= kForgetAtMost)) {
    // Sweeping before the lookup means the reference returned below cannot be to a record just
    // erased.
    Forget(now);
  }
  auto [at, added] = records_.try_emplace(address);
  if (added) {
    at->second.filled = now;
    at->second.tokens = limits_.requests_per_minute;
  }
  return at->second;
}

// Erases only records whose loss changes no later answer. One with pending connections must stay,
// or Release would find nothing to count down and Connect would start again from 0.
void AddressLedger::Forget(Clock::time_point now) {
  last_forget_ = now;
  for (auto at = records_.begin(); at != records_.end();) {
    Record& r = at->second;
    const bool quiet = r.pending == 0 && now >= r.wait_until && now >= r.shut_until &&
                       (r.wrong.empty() || now - r.wrong.back() >= kWrongCodeWindow) &&
                       (!r.stuck || now - *r.stuck >= kWrongCodeWindow) &&
                       now - r.filled >= kForgetEvery;  // and so its budget whole again
    at = quiet ? records_.erase(at) : std::next(at);
  }
}

Verdict AddressLedger::Connect(Address address, Clock::time_point now) {
  Record& r = At(address, now);
  if (now < r.shut_until) return {false, Until(r.shut_until, now)};
  // Room comes with a Release, not at a known time, hence the wait of 0. The wait after a wrong
  // code is not checked here; Request refuses for it.
  if (r.pending >= limits_.pending_per_address) return {false, milliseconds(0)};
  ++r.pending;
  return {};
}

void AddressLedger::Release(Address address) {
  auto at = records_.find(address);
  if (at != records_.end() && at->second.pending > 0) --at->second.pending;
}

Verdict AddressLedger::Request(Address address, Clock::time_point now) {
  Record& r = At(address, now);
  if (now < r.shut_until) return {false, Until(r.shut_until, now)};
  if (now < r.wait_until) return {false, Until(r.wait_until, now)};
  const double seconds = std::chrono::duration<double>(now - r.filled).count();
  r.filled = now;
  const double budget = limits_.requests_per_minute;
  // Tokens flow back with the time since the last refill, up to the budget: at 600 a minute, 0.05
  // s brings back half a token.
  r.tokens = std::min(budget, r.tokens + seconds * budget / 60);
  if (r.tokens < 1) {
    // Time until one whole token is there: with 0.5 left and a budget of 600, 0.5 * 60 / 600 =
    // 0.05 s, so 50 ms.
    const double missing = (1 - r.tokens) * 60 / budget;
    return {false, std::max(milliseconds(1), milliseconds(static_cast<int64_t>(missing * 1000)))};
  }
  r.tokens -= 1;
  return {};
}

void AddressLedger::WrongCode(Address address, Clock::time_point now) {
  Record& r = At(address, now);
  while (!r.wrong.empty() && now - r.wrong.front() >= kWrongCodeWindow) r.wrong.pop_front();
  r.wrong.push_back(now);
  const int count = static_cast<int>(r.wrong.size());
  // With the default limits the third wrong code in a minute sets a wait of 3 s, the tenth a
  // shut-out of 60 s. Clearing the list makes the count start anew after that.
  if (count >= limits_.wrong_codes_for_lockout) {
    r.shut_until = now + limits_.lockout;
    r.wrong.clear();
  } else {
    r.wait_until = now + limits_.wrong_code_wait * count;
  }
}

void AddressLedger::Stuck(Address address, Clock::time_point now) {
  At(address, now).stuck = now;
}

bool AddressLedger::Suspect(Address address, Clock::time_point now) const {
  auto at = records_.find(address);
  if (at == records_.end()) return false;
  const Record& r = at->second;
  // The shut-out needs its own test, since WrongCode empties `wrong` when it sets one.
  return (r.stuck && now - *r.stuck < kWrongCodeWindow) ||
         (!r.wrong.empty() && now - r.wrong.back() < kWrongCodeWindow) || now < r.shut_until;
}

int AddressLedger::Pending(Address address) const {
  auto at = records_.find(address);
  return at == records_.end() ? 0 : at->second.pending;
}

void Tally::Add(Address address, int count) {
  total_ += count;
  auto at = counts_.find(address);
  if (at != counts_.end()) {
    at->second += count;
  } else if (counts_.size() < kMostAddresses) {
    counts_.emplace(address, count);
  } else {
    // Once the map is full, addresses not in it yet end up here. others_ adds up counts, not
    // addresses, so Where gives no number for them.
    others_ += count;
  }
}

std::string Tally::Where(size_t shown) const {
  std::vector<std::pair<Address, int>> most(counts_.begin(), counts_.end());
  std::stable_sort(most.begin(), most.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string text;
  for (size_t i = 0; i < most.size() && i < shown; ++i) {
    if (i > 0) text += ", ";
    text += AddressText(most[i].first) + " (" + std::to_string(most[i].second) + ")";
  }
  const size_t more = most.size() > shown ? most.size() - shown : 0;
  if (more > 0 || others_ > 0) {
    text += " and ";
    text += more > 0 ? std::to_string(more) + " more" : "";
    if (others_ > 0) text += std::string(more > 0 ? " and " : "") + "others";
  }
  return text;
}

void Tally::Clear() {
  counts_.clear();
  others_ = 0;
  total_ = 0;
}

bool FrameCounter::Take(Clock::time_point now) {
  const double seconds = std::chrono::duration<double>(now - filled_).count();
  filled_ = now;
  // A viewer that has used up its burst of 20 gets one token back every 0.1 s.
  tokens_ = std::min<double>(kViewerFrameBurst, tokens_ + seconds * kViewerFramesPerSecond);
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

// Walks the bytes as a state machine whose place is kept between calls, so a frame may be split at
// any byte. After false the place in the buffer is lost, so feeding must not go on.
bool FrameCounter::Feed(const uint8_t* bytes, size_t size, Clock::time_point now) {
  // After a frame's header: its mask, then its payload, then the next frame.
  auto after_header = [this] {
    part_ = mask_left_ > 0 ? Part::kMask : payload_left_ > 0 ? Part::kPayload : Part::kFirst;
  };
  for (size_t i = 0; i < size;) {
    const uint8_t b = bytes[i];
    switch (part_) {
      case Part::kFirst:
        ++frames_;
        if (!Take(now)) return false;
        part_ = Part::kLength;
        ++i;
        break;
      case Part::kLength: {
        const int length = b & 0x7f;
        mask_left_ = (b & 0x80) != 0 ? 4 : 0;
        payload_left_ = 0;
        ++i;
        if (length >= 126) {
          // A length of 126 means that 2 more bytes hold the real length, 127 that 8 do.
          extended_left_ = length == 126 ? 2 : 8;
          part_ = Part::kExtended;
        } else {
          payload_left_ = static_cast<uint64_t>(length);
          after_header();
        }
        break;
      }
      case Part::kExtended:
        // The most significant byte comes first: 0x01 then 0x00 gives 256.
        payload_left_ = (payload_left_ << 8) | b;
        ++i;
        if (--extended_left_ == 0) after_header();
        break;
      case Part::kMask:
        ++i;
        if (--mask_left_ == 0) part_ = payload_left_ > 0 ? Part::kPayload : Part::kFirst;
        break;
      case Part::kPayload: {
        // Jumps over the payload in this buffer at once; the remainder waits in payload_left_ for
        // the next call.
        const uint64_t skip = std::min<uint64_t>(payload_left_, size - i);
        payload_left_ -= skip;
        i += static_cast<size_t>(skip);
        if (payload_left_ == 0) part_ = Part::kFirst;
        break;
      }
    }
  }
  return true;
}

}  // namespace share
