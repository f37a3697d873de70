// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/byte_box.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

namespace support {

// Plays a device at the far end of a pseudo-terminal, from a thread of its own. Serve is that
// thread's loop: it queues noise that is due, writes the unasked bytes when the terminal takes
// them, then reads commands and plays out the answer to each byte in turn. The mutex guards the
// queue, the noise settings and the record of received bytes, which the test's thread shares with
// the loop. A terminal that could not be made leaves the box without a thread.
sim::PseudoTerminal MakePseudoTerminal() {
  platform::Result<sim::PseudoTerminal> pty = sim::PseudoTerminal::Make();
  EXPECT_TRUE(pty.ok()) << pty.error();
  return pty.ok() ? std::move(*pty) : sim::PseudoTerminal{};
}

ByteBox::ByteBox(Answer answer) : answer_(std::move(answer)), pty_(MakePseudoTerminal()) {
  if (pty_.master.Valid()) thread_ = std::thread([this] { Serve(); });
}

ByteBox::~ByteBox() {
  stop_ = true;
  // The thread uses the other members, so it must end before they are destroyed.
  if (thread_.joinable()) thread_.join();
}

void ByteBox::SendUnasked(const std::string& bytes) {
  std::lock_guard lock(mutex_);
  unasked_ += bytes;
}

size_t ByteBox::UnaskedLeft() const {
  std::lock_guard lock(mutex_);
  return unasked_.size();
}

void ByteBox::SetNoise(uint8_t byte, std::chrono::milliseconds every) {
  std::lock_guard lock(mutex_);
  noise_byte_ = byte;
  noise_every_ = every;
  next_noise_ = std::chrono::steady_clock::now();
}

std::string ByteBox::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

bool ByteBox::WriteSome(std::string& bytes) {
  const ssize_t n = ::write(pty_.master.Get(), bytes.data(), bytes.size());
  if (n <= 0) return false;
  bytes.erase(0, static_cast<size_t>(n));
  return true;
}

void ByteBox::WriteAll(std::string bytes) {
  while (!bytes.empty() && !stop_) {
    if (!WriteSome(bytes)) {
      pollfd p{pty_.master.Get(), POLLOUT, 0};
      (void)::poll(&p, 1, 5);
    }
  }
}

void ByteBox::Serve() {
  while (!stop_) {
    {
      std::lock_guard lock(mutex_);
      const auto now = std::chrono::steady_clock::now();
      if (noise_every_.count() > 0 && now >= next_noise_) {
        unasked_ += static_cast<char>(noise_byte_);
        ++noise_queued_;
        next_noise_ = now + noise_every_;
      }
    }
    pollfd p{pty_.master.Get(), POLLIN, 0};
    // Asked for only with something queued: a terminal ready to take bytes would otherwise end the
    // poll at once and keep the loop spinning. UnaskedLeft takes the lock itself, so mutex_ must
    // be free here.
    if (UnaskedLeft() > 0) p.events |= POLLOUT;
    if (::poll(&p, 1, 2) <= 0) continue;  // a short timeout, to see the stop flag and noise
    if (p.revents & POLLOUT) {
      std::lock_guard lock(mutex_);
      while (!unasked_.empty() && WriteSome(unasked_)) {
      }
      // The noise was queued last: what is left of the queue is the noise not yet written.
      const size_t still_queued = std::min(noise_queued_, unasked_.size());
      noise_written_ += static_cast<int>(noise_queued_ - still_queued);
      noise_queued_ = still_queued;
    }
    if (!(p.revents & POLLIN)) continue;
    uint8_t bytes[256];
    const ssize_t n = ::read(pty_.master.Get(), bytes, sizeof bytes);
    for (ssize_t i = 0; i < n; ++i) {
      {
        std::lock_guard lock(mutex_);
        received_ += static_cast<char>(bytes[i]);
      }
      for (const Piece& piece : answer_(bytes[i])) {
        // No lock is held while an answer waits and goes out, so the test can still read the
        // record; unasked bytes and noise are held back until it is done.
        std::this_thread::sleep_for(piece.after);
        WriteAll(piece.bytes);
      }
      ++answered_;
    }
  }
}

}  // namespace support
