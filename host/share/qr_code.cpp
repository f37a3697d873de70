// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/share/qr_code.h"

#include <qrencode.h>

#include <memory>
#include <string>

namespace share {

// Gives libqrencode a null-terminated copy of the text and lets it choose the symbol size, then
// keeps the lowest bit of each module byte, which means dark. If encoding fails, a default QrCode
// is returned.
QrCode MakeQrCode(std::string_view text) {
  std::string owned(text);
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeString8bit(owned.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
  QrCode result;
  if (!code) return result;
  result.size = code->width;
  result.dark.resize(static_cast<size_t>(code->width) * code->width);
  for (size_t i = 0; i < result.dark.size(); ++i) result.dark[i] = (code->data[i] & 1) != 0;
  return result;
}

}  // namespace share
