// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the share answers to a request. Only the compiled-in viewer and the current run are
// served, under the join code: a target is compared whole with the few the share knows, never
// decoded and never looked up anywhere, so no path reaches the file system. No Boost here.

#include <cstddef>
#include <string>
#include <string_view>

namespace share {

// The limits of a request's header, and of a viewer's message. (How many requests an address
// may make is fair_share.h's.)
inline constexpr size_t kMaxHeaderBytes = 8 * 1024;
inline constexpr size_t kMaxViewerMessageBytes = 1024;  // what a viewer may send (ignored)

enum class Target {
  kViewerPage,    // /CODE, /CODE/
  kViewerScript,  // /CODE/viewer.js
  kViewerStyle,   // /CODE/viewer.css
  kRunCsv,        // /CODE/run.csv
  kPictures,      // /CODE/live, the WebSocket of the pictures
  kWrongCode,     // anything that does not begin with the code (in any case)
  kNotFound,      // the code, then something the share does not have
};

// Which of the share's targets `target` (the request line's, query included) is. The code
// is read in any case (a pupil may type it in capitals); the rest is compared exactly.
Target TargetOf(std::string_view target, std::string_view code);

// Whether a target that is no right code is a guess at one: its first part made of letters
// and digits alone. What a browser asks for by itself (/favicon.ico) and the bare / are not.
bool IsGuess(std::string_view target);

// The current run as the program handed it over: the kept run's file name (may be empty)
// and its text.
struct RunCopy {
  std::string file_name;
  std::string text;
};

struct Reply {
  int status = 200;
  std::string content_type;
  std::string body;
  std::string download_name;  // set for an attachment
  int retry_after = 0;        // seconds, for a refusal that may be tried again
};

enum class Method { kGet, kHead, kOther };

// The answer to a request refused while the share is busy with its address: try again
// after `seconds`. A page refused reloads itself then.
Reply Busy(int seconds);

// The answer to a plain request (not the WebSocket's). `run` is read only for kRunCsv.
Reply Answer(Method method, Target target, std::string_view code, const RunCopy& run);

// A whole request as bytes, parsed with the share's limits and answered; returns the
// response's bytes (a 400 or 431 for what does not parse). The server reads its requests
// with the same parser settings; this is for the fuzz target and the tests.
std::string AnswerBytes(std::string_view request, std::string_view code, const RunCopy& run);

}  // namespace share
