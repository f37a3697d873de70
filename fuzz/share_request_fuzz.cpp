// SPDX-License-Identifier: GPL-2.0-or-later
// The class share's request handling: any bytes, as a pupil's device (or anyone on the
// school network) might send them, parsed with the share's limits and answered. The answer
// is always a whole response, and nothing of the run goes out without the code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "host/share/requests.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view request(reinterpret_cast<const char*>(data), size);
  const share::RunCopy run{"20261220-091502.csv", "sample,time,seconds,celsius\n0,x,0.0,secret\n"};
  std::string answer = share::AnswerBytes(request, "k7m2qa", run);
  FUZZ_CHECK(answer.rfind("HTTP/1.", 0) == 0);
  FUZZ_CHECK(answer.find("\r\n\r\n") != std::string::npos);
  // The code is read in any case.
  std::string lower(request);
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower.find("k7m2qa") == std::string::npos) {
    FUZZ_CHECK(answer.find("secret") == std::string::npos);
  }
  return 0;
}
