// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The start of the program: the shared arrays, the sensor tables, the settings, the screen,
// the interface box and the main window, in this order, then the event loop. What lies
// outside the measurement core (the screen, the box link, the windows, the event loop) is
// reached through a StartUpHost.

#include "core/data_files.h"
#include "core/state.h"
#include "machine/line_printer.h"
#include "messages/diagnostics.h"

namespace core {

class StartUpHost {
 public:
  virtual ~StartUpHost() = default;
  // Where the start-up progress lines go: the text screen.
  virtual machine::LinePrinter& Printer() = 0;
  // Where messages for whoever started the program go (standard error): which data file
  // was read from where, and those that exist but were not read, and why.
  virtual messages::Diagnostics& Diagnostics() = 0;
  // The folders that ONDO.TXT, EKION.CSV and KION.CSV are looked up in, in order; each
  // file is taken from the first folder that holds it.
  virtual DataFolders DataDirectories() = 0;
  // Selects the 640 x 400 graphics screen with the text plane over it and clears both
  // planes.
  virtual void SelectGraphicsScreen() = 0;
  // Opens the serial port and checks the box's identification, asking for the port
  // number while the port cannot be used; sets PortNumber, PortCommand, PortReply and
  // DeviceMissing.
  virtual void ConnectBox(State& state) = 0;
  // Shows the main window; its load handling draws gauge and chart and starts polling.
  virtual void ShowMainWindow() = 0;
  // Runs the form runtime's event loop until the program ends.
  virtual void RunEventLoop() = 0;
};

// Runs the start sequence and then the event loop; returns when the program ends.
void StartUp(State& state, StartUpHost& host);

}  // namespace core
