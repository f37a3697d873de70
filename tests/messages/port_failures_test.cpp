// SPDX-License-Identifier: GPL-2.0-or-later
// The one table from the errno of a failed open to what the teacher is told: each errno a
// serial device is known to fail with has its own kind, and only the others the generic
// kind with the system's reason.

#include "messages/port_failures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/recording.h"

namespace {

namespace says = messages::says;

TEST(PortFailuresTest, EachErrnoHasItsKind) {
  struct Case {
    int errno_value;
    const char* name;
    const messages::MessageKind* kind;
    const char* english;  // a part of the English line for COM2 on /dev/ttyUSB1
  };
  const Case cases[] = {
      {ENOENT, "ENOENT", &says::kPortMissing, "the device is missing"},
      {ENXIO, "ENXIO", &says::kPortMissing, "the device is missing"},
      {ENODEV, "ENODEV", &says::kPortMissing, "the device is missing"},
      {EBUSY, "EBUSY", &says::kPortBusy, "the device is busy: another program is using it"},
      {EACCES, "EACCES", &says::kPortNoPermission, "no permission; add yourself to the dialout"},
      {EPERM, "EPERM", &says::kPortNoPermission, "no permission; add yourself to the dialout"},
      {ENOTTY, "ENOTTY", &says::kPortNotSerial, "it is no serial device"},
      {EIO, "EIO", &says::kPortFailed, "Input/output error"},
      {EINVAL, "EINVAL", &says::kPortFailed, "Invalid argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(&messages::PortFailureKind(c.errno_value), c.kind);
    support::RecordingDiagnostics said;
    messages::TellPortFailure(said, {2, "/dev/ttyUSB1", c.errno_value});
    ASSERT_EQ(said.lines.size(), 1u);
    EXPECT_TRUE(said.lines[0].starts_with("COM2 (/dev/ttyUSB1) cannot be used: ")) << said.lines[0];
    EXPECT_NE(said.lines[0].find(c.english), std::string::npos) << said.lines[0];
    // The teacher's text names the port and its device whatever the kind.
    EXPECT_NE(said.shown[0].find("COM2（USB のシリアルポート /dev/ttyUSB1）"), std::string::npos)
        << said.shown[0];
  }
}

}  // namespace
