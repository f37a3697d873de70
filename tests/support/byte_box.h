// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Pseudo-terminals of the test's own. A ByteBox is a device on one: a thread reads what
// the program sends and writes back, piece by piece, what `answer` gives for each byte.
// Bytes sent unasked are written as the pseudo-terminal takes them; noise, while it is
// on, is one byte every so often. Destroying it pulls the device out.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/pty_server.h"

namespace support {

// A pseudo-terminal of the test's own; a failed expectation, and one without a path, when
// none can be made.
sim::PseudoTerminal MakePseudoTerminal();

class ByteBox {
 public:
  struct Piece {
    std::chrono::milliseconds after{0};  // the wait before this piece
    std::string bytes;
  };
  using Answer = std::function<std::vector<Piece>(uint8_t byte)>;

  explicit ByteBox(Answer answer);
  ~ByteBox();
  ByteBox(const ByteBox&) = delete;
  ByteBox& operator=(const ByteBox&) = delete;

  const std::string& Path() const { return pty_.path; }
  void SendUnasked(const std::string& bytes);
  size_t UnaskedLeft() const;
  // From now on `byte` is sent unasked every `every`; a zero `every` stops it.
  void SetNoise(uint8_t byte, std::chrono::milliseconds every);
  std::string Received() const;
  int Answered() const { return answered_; }           // answers written to the end
  int NoiseWritten() const { return noise_written_; }  // noise bytes written

 private:
  // Writes what the pseudo-terminal takes now; false when it takes nothing.
  bool WriteSome(std::string& bytes);
  void WriteAll(std::string bytes);
  void Serve();

  Answer answer_;
  sim::PseudoTerminal pty_;
  mutable std::mutex mutex_;
  std::string unasked_;
  std::string received_;
  uint8_t noise_byte_ = 0;
  std::chrono::milliseconds noise_every_{0};
  std::chrono::steady_clock::time_point next_noise_;
  size_t noise_queued_ = 0;  // noise bytes at the end of unasked_, not written yet
  std::atomic<int> answered_{0};
  std::atomic<int> noise_written_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace support
