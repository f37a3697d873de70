// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the teacher is told when a port's device cannot be opened: the one table from the
// errno of the failure to its kind of message (missing, busy, no permission, no serial
// device, or the generic kind with the system's reason). The old machine's error numbers
// the port loop goes by come from their own map (platform/error_numbers.h).
//
//   ports.SetFailureObserver([&](const platform::PortFailure& failure) {
//     messages::TellPortFailure(diagnostics, failure);
//   });

#include "messages/diagnostics.h"
#include "messages/host_messages.h"
#include "platform/port_provider.h"

namespace messages {

// The kind of message for a device that failed to open with `errno_value`.
const MessageKind& PortFailureKind(int errno_value);

// Tells `diagnostics` of `failure`: {1} "COMn", {2} the device, {3} the system's reason.
void TellPortFailure(Diagnostics& diagnostics, const platform::PortFailure& failure);

}  // namespace messages
