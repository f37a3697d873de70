// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The simulated box as an in-process serial port, on the program's clock (`ondokei --sim`).
// Its time starts when the port is made. Answers are queued with the time they are due
// (the slow fault delays them); a read takes a byte that is due within its wait, moving
// the clock on to the byte's time (a virtual clock jumps, the real one sleeps), and
// otherwise waits its whole time and fails, the late byte staying queued until it is read
// or dropped; dropping the input drops the answers that are due by now.
// While unplugged the device cannot be opened, and a send or read fails with a device
// I/O error and closes the port.

#include <deque>
#include <string>

#include "platform/clock.h"
#include "platform/serial_port.h"
#include "sim/box_engine.h"
#include "sim/faults.h"
#include "sim/scenario.h"

namespace sim {

class SimPort : public platform::SerialPort {
 public:
  // `clock` must outlive the port.
  SimPort(platform::Clock& clock, Scenario scenario, const Faults& faults);

  int Open(const std::string& device) override;
  int Reopen() override;
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  int Send(uint8_t byte, platform::Nanos clear_to_send_wait) override;
  platform::ReadResult ReadByte(platform::Nanos timeout) override;
  int DropInput() override;
  // The simulated line carries nothing but the box's answers: it is quiet while none is due,
  // which the box knows without waiting.
  bool StaysQuiet(platform::Nanos time) override;

 private:
  struct Pending {
    platform::Nanos due;
    uint8_t byte;
  };
  double Seconds() const;
  bool Unplugged() const { return faults_.UnpluggedAt(Seconds()); }

  platform::Clock& clock_;
  platform::Nanos start_;
  BoxEngine engine_;
  Faults faults_;
  std::deque<Pending> answers_;
  bool open_ = false;
  bool opened_before_ = false;
};

}  // namespace sim
