// SPDX-License-Identifier: GPL-2.0-or-later
// pirun-sim: the simulated interface box on a pseudo-terminal. Prints the device path to
// hand to `ondokei --comN=PATH` and serves it until SIGINT or SIGTERM.

#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "sim/faults.h"
#include "sim/pty_server.h"
#include "sim/scenario.h"

namespace {

constexpr char kUsage[] =
    "usage: pirun-sim [--scenario=NAME|FILE] [--fault=F]...\n"
    "  NAME: room (default), heating, cooling, ice; FILE: lines of \"seconds byte\"\n"
    "  F: silent, wrong-id, slow=MS, unplug=S1-S2\n"
    "Prints the device path and serves it until interrupted.\n";

int Fail(const std::string& message) {
  std::cerr << "pirun-sim: " << message << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scenario_name = "room";
  sim::Faults faults;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg.starts_with("--scenario=")) {
      scenario_name = arg.substr(11);
    } else if (arg.starts_with("--fault=")) {
      if (const platform::Status added = sim::AddFault(arg.substr(8), faults); !added.ok()) {
        return Fail(added.error);
      }
    } else {
      std::cerr << kUsage;
      return Fail("unknown argument " + std::string(arg));
    }
  }
  platform::Result<sim::Scenario> scenario = sim::LoadScenario(scenario_name);
  if (!scenario.ok()) return Fail(scenario.error());

  // The signals are taken by sigwait below; block them before the server thread starts so
  // that it inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  if (const int e = pthread_sigmask(SIG_BLOCK, &signals, nullptr); e != 0) {
    return Fail(std::string("pthread_sigmask: ") + std::strerror(e));
  }

  // An unplugged pseudo-terminal comes back under another name; a link in a fresh folder
  // keeps one path for the program to reopen.
  std::string link_dir;
  std::string link_path;
  if (faults.unplug) {
    std::string base = "/tmp/pirun-sim-XXXXXX";
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
      base = std::string(tmp) + "/pirun-sim-XXXXXX";
    }
    if (mkdtemp(base.data()) == nullptr)
      return Fail(std::string("mkdtemp: ") + std::strerror(errno));
    link_dir = base;
    link_path = link_dir + "/tty";
  }

  int status = 0;
  {
    platform::Result<std::unique_ptr<sim::PtyServer>> server =
        sim::PtyServer::Start(*scenario, faults, link_path);
    if (!server.ok()) {
      status = Fail(server.error());
    } else {
      std::cout << (*server)->DevicePath() << std::endl;
      int signal_number = 0;
      if (const int e = sigwait(&signals, &signal_number); e != 0) {
        status = Fail(std::string("sigwait: ") + std::strerror(e));
      }
    }
  }
  if (!link_dir.empty() && rmdir(link_dir.c_str()) != 0) {
    std::cerr << "pirun-sim: cannot remove " << link_dir << ": " << std::strerror(errno) << "\n";
  }
  return status;
}
