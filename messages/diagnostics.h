// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Messages for whoever uses the program: which file was read or refused and why, the box
// lost and found again, where a run is saved. The places that find something out say it
// here as a kind of message (messages/host_messages.h) with its values; what hears it
// writes the English line to standard error and, for a teacher's message, shows the
// Japanese on the screen beside the picture, never in it.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "messages/host_messages.h"

namespace messages {

class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  // A message of `kind` with its values.
  virtual void Tell(const MessageKind& kind, std::vector<std::string> values) = 0;
  // One line for the logs alone, without the program's name and without a line end.
  void Say(std::string_view line) { Tell(says::kLogLine, {std::string(line)}); }
};

// Writes "ondokei: LINE" and a line end to standard error, LINE the message's English.
class StderrDiagnostics final : public Diagnostics {
 public:
  void Tell(const MessageKind& kind, std::vector<std::string> values) override {
    const std::string line = FillIn(kind.english, values);
    std::fprintf(stderr, "ondokei: %s\n", line.c_str());
  }
};

}  // namespace messages
