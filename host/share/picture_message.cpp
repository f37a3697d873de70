// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/share/picture_message.h"

#include <cstdint>
#include <cstring>

namespace share {
namespace {

// Packs changed picture rows into a compact message and unpacks them again. EncodeRows joins
// neighbouring changed rows into blocks, writes each block's top and height with PutU16 and has
// EncodeBlock pack the pixels; ApplyRows reads the same layout through GetU16, checking lengths
// before it copies. Both count pixels straight through a block, so a run may continue from one row
// into the next.
constexpr int kRowBytes = machine::kPlaneWidth * 3;
constexpr int kLongestRun = 256;

void PutU16(std::string& out, int value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}

int GetU16(std::string_view in, size_t at) {
  // The casts matter where char is signed: bytes 0x2c and 0x01 must give 44 + 256 = 300, and a
  // byte above 127 must not turn negative.
  return static_cast<uint8_t>(in[at]) | (static_cast<uint8_t>(in[at + 1]) << 8);
}

// 300 equal pixels become two runs, of 256 and 44, with length bytes 255 and 43.
void EncodeBlock(const uint8_t* pixels, int count, std::string& out) {
  for (int i = 0; i < count;) {
    const uint8_t* p = pixels + i * 3;
    int run = 1;
    while (run < kLongestRun && i + run < count && std::memcmp(p, p + run * 3, 3) == 0) ++run;
    out += static_cast<char>(run - 1);
    out.append(reinterpret_cast<const char*>(p), 3);
    i += run;
  }
}

}  // namespace

std::string EncodeRows(const machine::RgbFrame& frame, const machine::ChangedRows& rows) {
  std::string out(1, static_cast<char>(kRowsMessage));
  for (int top = 0; top < machine::kPlaneHeight;) {
    if (!rows[top]) {
      ++top;
      continue;
    }
    int count = 1;
    while (top + count < machine::kPlaneHeight && rows[top + count]) ++count;
    PutU16(out, top);
    PutU16(out, count);
    EncodeBlock(frame.bytes.data() + top * kRowBytes, count * machine::kPlaneWidth, out);
    top += count;
  }
  return out;
}

bool ApplyRows(std::string_view message, machine::RgbFrame& frame) {
  if (message.empty() || static_cast<uint8_t>(message[0]) != kRowsMessage) return false;
  size_t at = 1;
  while (at < message.size()) {
    if (message.size() - at < 4) return false;
    int top = GetU16(message, at);
    int count = GetU16(message, at + 2);
    at += 4;
    if (count == 0 || top + count > machine::kPlaneHeight) return false;
    int pixel = top * machine::kPlaneWidth;
    int end = (top + count) * machine::kPlaneWidth;
    while (pixel < end) {
      if (message.size() - at < 4) return false;
      int run = static_cast<uint8_t>(message[at]) + 1;
      // Checked before copying, so a run cannot write past its block or the picture.
      if (pixel + run > end) return false;
      for (int i = 0; i < run; ++i, ++pixel)
        std::memcpy(&frame.bytes[pixel * 3], &message[at + 1], 3);
      at += 4;
    }
  }
  return true;
}

}  // namespace share
