// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What goes to a viewer over its WebSocket: binary messages, each some rows of the 640 x 400
// picture, run-length coded (the picture is mostly runs of a few palette colours):
//
//   byte 0      kRowsMessage
//   then blocks of consecutive rows, each: u16 top, u16 count (little-endian), then the
//   pixels of those rows left to right, top to bottom, as runs of 4 bytes: length - 1
//   (0..255), red, green, blue. A run never crosses a block.

#include <string>
#include <string_view>

#include "machine/front_end.h"
#include "machine/graphics_plane.h"

namespace share {

inline constexpr unsigned char kRowsMessage = 1;

// The message for `rows` of `frame` (a message with no block when `rows` is empty).
std::string EncodeRows(const machine::RgbFrame& frame, const machine::ChangedRows& rows);

// Writes the rows of `message` into `frame`; false (and `frame` partly written) when the
// message is not one EncodeRows makes.
bool ApplyRows(std::string_view message, machine::RgbFrame& frame);

}  // namespace share
