// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The host's options: which devices stand for the serial ports, the simulated box, the
// window, and the headless run. The program itself reads no arguments; these only set up
// the machine it runs on.

#include <array>
#include <string>
#include <vector>

#include "platform/status.h"

namespace app {

struct Options {
  bool help = false;
  bool sim = false;                  // the simulated box on every port no --comN names
  std::string scenario = "room";     // a built-in name or a scenario file
  std::vector<std::string> faults;   // --sim-fault values, in order
  std::array<std::string, 4> com{};  // --com1..--com4 device paths; empty = the default
  std::string dev_root = "/dev";     // where the serial devices are looked for (--dev-root)
  std::string sys_root = "/sys";     // where the kernel's tty list is read (--sys-root)
  int scale = 0;  // window scale factor; 0 = the largest 16:10 size within 90 % of the screen
  bool fullscreen = false;
  bool headless = false;
  bool real_clock = false;    // --real-clock: a headless run's waits take real time
  std::string script;         // the headless script file
  std::string save_dir;       // --save-dir: the runs folder; empty = the default (none headless)
  bool no_save = false;       // --no-save: keep no run
  std::string open;           // --open: a kept run to show at the start
  bool show_runs = false;     // --show-runs: open the runs folder in the file manager
  bool share = false;         // --share: the class share from the start
  std::string share_address;  // where it listens: an IPv4 address, empty for every interface
  int share_port = 8765;      // and its port; 0 picks a free one
};

struct ParsedOptions {
  Options options;
  platform::Status status;  // fails naming the argument that is wrong
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace app
