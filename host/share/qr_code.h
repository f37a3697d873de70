// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A QR code of the share's address (libqrencode), as a square of modules for a front end to
// draw at its own resolution.

#include <string_view>
#include <vector>

namespace share {

// Modules are numbered row by row from the top-left; a quiet zone is not included (draw at
// least four modules of light around it).
struct QrCode {
  int size = 0;  // modules a side; 0 when the text could not be encoded
  std::vector<bool> dark;
  bool Dark(int x, int y) const { return dark[static_cast<size_t>(y) * size + x]; }
};

// The text in the smallest QR code that holds it with error correction level M.
QrCode MakeQrCode(std::string_view text);

}  // namespace share
