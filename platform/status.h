// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How an operation of the platform or the host ended: ok, or what went wrong in a few
// words for a message (naming the file) and the system's error number when there is one.
// Result<T> is the same for an operation that gives a value when it succeeds.
//
//   platform::Status status = records::WritePng(path, frame);
//   if (!status.ok()) diagnostics.Say(status.error);
//
//   platform::Result<std::string> name = records::PlaceUnderNewName(stem, ".csv", place);
//   if (!name.ok()) return name.status();
//   Use(*name);

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace platform {

struct [[nodiscard]] Status {
  std::string error;     // empty when the operation succeeded
  int error_number = 0;  // the errno value behind the failure, or 0
  int line = 0;          // where a reader of a text found the fault: its line or row from 1

  bool ok() const { return error.empty(); }

  static Status Ok() { return {}; }
  // Pre: `error` says something.
  static Status Failure(std::string error, int error_number = 0) {
    assert(!error.empty());
    return {std::move(error), error_number};
  }
  // A reader's failure at `line` of its text.
  static Status FailureAt(int line, std::string error) {
    assert(!error.empty());
    return {std::move(error), 0, line};
  }
};

// A value, or the failure that stands in its place.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  // Pre: `failure` is not ok.
  Result(Status failure) : status_(std::move(failure)) {  // NOLINT(google-explicit-constructor)
    assert(!status_.ok());
  }

  bool ok() const { return value_.has_value(); }
  // Ok when there is a value.
  const Status& status() const { return status_; }
  const std::string& error() const { return status_.error; }
  // Pre: ok().
  T& operator*() {
    assert(ok());
    return *value_;
  }
  const T& operator*() const {
    assert(ok());
    return *value_;
  }
  T* operator->() { return &**this; }
  const T* operator->() const { return &**this; }

 private:
  Status status_;
  std::optional<T> value_;
};

}  // namespace platform
