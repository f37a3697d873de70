#pragma once
// How an operation of the platform or the host ended: ok, or what went wrong in a few
// words for a message (naming the file) and the system's error number when there is one.
//
//   platform::Status status = records::WritePng(path, frame);
//   if (!status.ok()) diagnostics.Say(status.error);

#include <cassert>
#include <string>
#include <utility>

namespace platform {

struct [[nodiscard]] Status {
  std::string error;     // empty when the operation succeeded
  int error_number = 0;  // the errno value behind the failure, or 0

  bool ok() const { return error.empty(); }

  static Status Ok() { return {}; }
  // Pre: `error` says something.
  static Status Failure(std::string error, int error_number = 0) {
    assert(!error.empty());
    return {std::move(error), error_number};
  }
};

}  // namespace platform
