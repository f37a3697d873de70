#pragma once
// Messages for whoever started the program, on standard error: which file was refused and
// why, the box lost and found again. Never shown on the screen, which stays as the pupils
// know it.

#include <cstdio>
#include <string_view>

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

}  // namespace platform
