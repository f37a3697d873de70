// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The old machine's error numbers, as a failing file or port operation reports them and
// State::ErrorCode keeps them; 0 is success. Defined here once: the serial ports return
// them, core's ErrorTrap records them, and the page's script gets them generated from this
// file. The system tests 24, 52 and 68 by value; the others only count as non-zero.

namespace platform {

// A number does not fit its variable.
inline constexpr int kNumberOverflow = 6;
// Clear-to-send was not raised within the wait of a send.
inline constexpr int kDeviceTimeout = 24;
// An operation on a channel that is not open (as a port after a failed open).
inline constexpr int kChannelNotOpen = 52;
// No such file.
inline constexpr int kFileNotFound = 53;
// The device failed during a send or a read, or hung up.
inline constexpr int kDeviceIoError = 57;
// A read at the end of a file.
inline constexpr int kInputPastEnd = 62;
// The device does not exist (ENOENT, ENXIO, ENODEV) or is no serial device (ENOTTY).
inline constexpr int kDeviceUnavailable = 68;
// The device exists but may not be opened (EACCES, EPERM, EBUSY).
inline constexpr int kPermissionDenied = 70;
// A file exists but cannot be read; any other failure to open a device.
inline constexpr int kPathAccessError = 75;

}  // namespace platform
