// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The simulated box on a pseudo-terminal, for `pirun-sim` and for tests of the real serial
// code. A thread of its own answers what the program writes to the slave side, on the real
// clock; the box's time starts with the server.
//
// Unplugging closes the pseudo-terminal: the program's open device hangs up and its path
// disappears. Replugging makes a new one, whose slave usually has another path; a server
// given a link path therefore keeps a symbolic link there pointing at the current slave
// (removed while unplugged), so the program can reopen one path, as it would a USB adapter.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/posix_serial.h"
#include "platform/status.h"
#include "sim/faults.h"
#include "sim/scenario.h"

namespace sim {

// A pseudo-terminal whose slave side is in the serial port's raw mode.
struct PseudoTerminal {
  platform::UniqueFd master;  // non-blocking
  platform::UniqueFd slave;   // held open so the master never sees a hang-up between users
  std::string path;           // the slave's path

  // Makes one, or says why it could not.
  static platform::Result<PseudoTerminal> Make();
};

class PtyServer {
 public:
  // Makes the pseudo-terminal and starts serving it, or says why it could not. The unplug
  // fault unplugs and replugs on schedule. `link_path` may be empty.
  static platform::Result<std::unique_ptr<PtyServer>> Start(Scenario scenario, const Faults& faults,
                                                            std::string link_path);
  ~PtyServer();  // stops the thread, closes the pseudo-terminal, removes the link
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  // The path to hand to the program: the link when there is one, else the current slave.
  std::string DevicePath() const;
  // The current slave's path; empty while unplugged.
  std::string SlavePath() const;

  // Unplug and replug now; each returns when done.
  void Unplug();
  platform::Status Replug();

 private:
  enum class Command { kNone, kUnplug, kReplug, kStop };

  PtyServer(Scenario scenario, const Faults& faults, std::string link_path);
  platform::Status Plug();  // on the server thread, or before it starts
  void Pull();
  platform::Status Run(Command command);
  void Serve();

  Scenario scenario_;
  Faults faults_;
  std::string link_path_;
  platform::UniqueFd wake_read_;
  platform::UniqueFd wake_write_;

  mutable std::mutex mutex_;
  std::condition_variable done_;
  Command command_ = Command::kNone;
  platform::Status command_status_;
  std::string slave_path_;  // guarded by mutex_

  PseudoTerminal pty_;  // owned by the server thread once it runs
  std::thread thread_;
};

}  // namespace sim
