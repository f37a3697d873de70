// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Sets the process's time zone (the TZ variable) for the life of the object, and the one
// before back at its end.

#include <stdlib.h>

#include <ctime>
#include <string>

namespace support {

class TimeZone {
 public:
  // `zone` as TZ takes it: "America/New_York", "UTC".
  explicit TimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::string old_;
  bool had_ = false;
};

}  // namespace support
