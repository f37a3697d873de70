// SPDX-License-Identifier: GPL-2.0-or-later
#include "sim/faults.h"

#include <charconv>
#include <cmath>

#include "platform/decimal.h"

namespace sim {
namespace {

// A whole text as a plain non-negative decimal number.
bool ReadSeconds(std::string_view text, double& value) {
  // Asking for a leading digit turns away signs, "inf" and "nan", whatever ReadDecimal would
  // accept.
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  const auto [end, ec] = platform::ReadDecimal(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

}  // namespace

// The fields are written only after a text has passed its checks, so a refused one leaves `faults`
// as it was. Different faults add up, and a later slow= or unplug= replaces an earlier one.
platform::Status AddFault(std::string_view text, Faults& faults) {
  using platform::Status;
  if (text == "silent") {
    faults.silent = true;
    return Status::Ok();
  }
  if (text == "wrong-id") {
    faults.wrong_id = true;
    return Status::Ok();
  }
  if (text.starts_with("slow=")) {
    const std::string_view ms = text.substr(5);
    long long value = -1;
    const auto [end, ec] = std::from_chars(ms.data(), ms.data() + ms.size(), value);
    // from_chars stops at the first character it cannot use, so "12ms" is caught by `end`; it
    // accepts a minus sign, so the lower bound is tested too.
    if (ec != std::errc() || end != ms.data() + ms.size() || value < 0 || value > 3'600'000) {
      return Status::Failure("slow=MS needs a whole number of milliseconds from 0 to 3600000");
    }
    faults.delay = value * platform::kNanosPerMilli;
    return Status::Ok();
  }
  if (text.starts_with("unplug=")) {
    const std::string_view range = text.substr(7);
    const size_t dash = range.find('-');
    double from = 0;
    double to = 0;
    // For "2-5" this reads 2 and 5. The missing dash is tested first, as the substr calls need its
    // position; "5-5" fails as an empty span.
    if (dash == std::string_view::npos || !ReadSeconds(range.substr(0, dash), from) ||
        !ReadSeconds(range.substr(dash + 1), to) || to <= from) {
      return Status::Failure("unplug=S1-S2 needs two numbers of seconds, S1 below S2");
    }
    faults.unplug = true;
    faults.unplug_from = from;
    faults.unplug_to = to;
    return Status::Ok();
  }
  return Status::Failure("unknown fault \"" + std::string(text) +
                         "\" (silent, wrong-id, slow=MS, unplug=S1-S2)");
}

}  // namespace sim
