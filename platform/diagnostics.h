#pragma once
// Messages for whoever started the program, on standard error: which file was refused and
// why, the box lost and found again. Never shown on the screen, which stays as the pupils
// know it.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  // One line, without the program's name and without a line end.
  virtual void Say(std::string_view line) = 0;
};

// Writes "ondokei: LINE" and a line end to standard error.
class StderrDiagnostics final : public Diagnostics {
 public:
  void Say(std::string_view line) override {
    std::fprintf(stderr, "ondokei: %.*s\n", static_cast<int>(line.size()), line.data());
  }
};

// Keeps every line, in order; used by tests.
class RecordingDiagnostics final : public Diagnostics {
 public:
  void Say(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

}  // namespace platform
