// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/share/requests.h"

#include <gtest/gtest.h>

#include <string>

namespace share {
namespace {

// Checks how the share reads and answers a request without opening a socket: text goes in, and a
// target, a reply or the whole response comes out. TargetOf and IsGuess judge a bare target, Busy
// builds a refusal, and AnswerBytes takes raw request bytes, the join code and a copy of the run.
// Its single response string is cut up by StatusOf and BodyOf. The tests share only this constant
// code and keep no state, so they may run in any order.
constexpr std::string_view kCode = "k7m2qa";

struct TargetCase {
  std::string_view target;
  Target expected;
};

// The code is judged before the rest of the path, so a target with a wrong code never shows
// whether the file behind it exists. Percent signs are compared as they stand: "%6b" would decode
// to "k", yet "/%6b7m2qa" is a wrong code, and "/k7m2qa/viewer.js%00" is not the script.
TEST(ShareRequestsTest, TargetsAreComparedWholeAndNeverDecoded) {
  const TargetCase cases[] = {
      {"/k7m2qa", Target::kViewerPage},
      {"/k7m2qa/", Target::kViewerPage},
      {"/k7m2qa?from=qr", Target::kViewerPage},
      {"/k7m2qa/viewer.js", Target::kViewerScript},
      {"/k7m2qa/viewer.css", Target::kViewerStyle},
      {"/k7m2qa/run.csv", Target::kRunCsv},
      {"/k7m2qa/live", Target::kPictures},
      {"/", Target::kWrongCode},
      {"", Target::kWrongCode},
      {"k7m2qa", Target::kWrongCode},
      {"/k7m2q", Target::kWrongCode},
      {"/k7m2qab", Target::kWrongCode},
      {"/K7M2QA", Target::kViewerPage},  // the code in any case
      {"/K7m2Qa/viewer.js", Target::kViewerScript},
      {"/k7m2qa/VIEWER.JS", Target::kNotFound},  // the rest exactly
      {"/%6b7m2qa", Target::kWrongCode},
      {"//k7m2qa", Target::kWrongCode},
      {"/../k7m2qa", Target::kWrongCode},
      {"http://host/k7m2qa", Target::kWrongCode},
      {"/k7m2qa/../k7m2qa/viewer.js", Target::kNotFound},
      {"/k7m2qa/..%2fviewer.js", Target::kNotFound},
      {"/k7m2qa/%2e%2e/%2e%2e/etc/passwd", Target::kNotFound},
      {"/k7m2qa/viewer.html", Target::kNotFound},
      {"/k7m2qa/viewer.js/", Target::kNotFound},
      {"/k7m2qa//viewer.js", Target::kNotFound},
      {"/k7m2qa/wrong_code.html", Target::kNotFound},
      {"/k7m2qa/viewer.js%00", Target::kNotFound},
  };
  for (const TargetCase& c : cases) {
    EXPECT_EQ(TargetOf(c.target, kCode), c.expected) << c.target;
  }
  // An empty code must match nothing. Compared plainly, the empty name in "/" would equal it and
  // open the viewer page.
  EXPECT_EQ(TargetOf("/", ""), Target::kWrongCode);
}

// IsGuess is not given the code, so it judges by form alone, and true does not mean that the code
// was wrong. Only the first name counts, up to a slash or a question mark: "/abc?x=1" is judged by
// "abc", while the dot in "/favicon.ico" rules that one out.
TEST(ShareRequestsTest, OnlyWhatLooksLikeACodeIsAGuess) {
  const std::pair<std::string_view, bool> cases[] = {
      {"/abcdefgh", true},
      {"/ABCDEFGH/live", true},
      {"/abc?x=1", true},
      {"/a1b2/run.csv", true},
      {"/", false},
      {"", false},
      {"/favicon.ico", false},
      {"/robots.txt", false},
      {"//abc", false},
      {"/apple-touch-icon.png", false},
      {"*", false},
      {"/%61bc", false},
  };
  for (const auto& [target, guess] : cases) EXPECT_EQ(IsGuess(target), guess) << target;
}

TEST(ShareRequestsTest, ABusyRefusalSaysWhenToTryAgainAndReloadsThePage) {
  Reply busy = Busy(3);
  EXPECT_EQ(busy.status, 429);
  EXPECT_EQ(busy.retry_after, 3);
  // The page carries the same seconds as retry_after, so a browser left alone asks again when the
  // wait is over.
  EXPECT_NE(busy.body.find("http-equiv=\"refresh\" content=\"3\""), std::string::npos);
  EXPECT_EQ(Busy(0).retry_after, 1);  // never "now": a refused page would reload at once
}

// "HTTP/1.1 " takes nine characters, so the three digits start at index 9. A response too short to
// hold them gives 0, which equals no status expected here.
int StatusOf(const std::string& response) {
  return response.size() > 12 ? std::stoi(response.substr(9, 3)) : 0;
}

// A response without the blank line gives an empty body too, so a test that expects "" has to
// check the status or a header as well.
std::string BodyOf(const std::string& response) {
  size_t end = response.find("\r\n\r\n");
  return end == std::string::npos ? "" : response.substr(end + 4);
}

TEST(ShareRequestsTest, WrongCodeGetsAPlainPageWithNothingOfTheLesson) {
  // A real run is handed over so that a leak of its values into the refusal would show.
  RunCopy run{"20261220-091502.csv",
              "sample,time,seconds,celsius\n0,2026-12-20T09:15:02,0.0,21.00\n"};
  for (std::string_view target : {"/", "/abcdef", "/abcdef/run.csv", "/abcdef/live"}) {
    std::string response =
        AnswerBytes("GET " + std::string(target) + " HTTP/1.1\r\nHost: x\r\n\r\n", kCode, run);
    EXPECT_EQ(StatusOf(response), 404) << target;
    std::string body = BodyOf(response);
    EXPECT_NE(body.find("QR コードを よみとって"), std::string::npos) << target;
    EXPECT_EQ(body.find("k7m2qa"), std::string::npos);
    EXPECT_EQ(body.find("script"), std::string::npos);
    EXPECT_EQ(body.find("21.00"), std::string::npos);
  }
}

TEST(ShareRequestsTest, ViewerPageNamesItsFilesUnderTheCode) {
  std::string response = AnswerBytes("GET /k7m2qa HTTP/1.1\r\nHost: x\r\n\r\n", kCode, {});
  EXPECT_EQ(StatusOf(response), 200);
  EXPECT_NE(response.find("Content-Type: text/html; charset=utf-8"), std::string::npos);
  std::string body = BodyOf(response);
  // The path has to start at the root: the page is served at "/k7m2qa" without a final slash,
  // where a relative "viewer.js" would resolve to "/viewer.js" and lose the code.
  EXPECT_NE(body.find("\"/k7m2qa/viewer.js\""), std::string::npos);
  EXPECT_NE(body.find("\"/k7m2qa/viewer.css\""), std::string::npos);
  EXPECT_EQ(body.find("@CODE@"), std::string::npos);
  EXPECT_NE(body.find("<canvas id=\"picture\" width=\"640\" height=\"400\""), std::string::npos);

  std::string script = AnswerBytes("GET /k7m2qa/viewer.js HTTP/1.1\r\nHost: x\r\n\r\n", kCode, {});
  EXPECT_EQ(StatusOf(script), 200);
  EXPECT_NE(script.find("text/javascript"), std::string::npos);
  EXPECT_NE(BodyOf(script).find("WebSocket"), std::string::npos);
}

TEST(ShareRequestsTest, RunDownloadIsTheTextHandedOverUnderASafeName) {
  const std::string text = "sample,time,seconds,celsius\n0,2026-12-20T09:15:02,0.0,21.00\n";
  std::string response = AnswerBytes("GET /k7m2qa/run.csv HTTP/1.1\r\nHost: x\r\n\r\n", kCode,
                                     {"20261220-091502.csv", text});
  EXPECT_EQ(StatusOf(response), 200);
  EXPECT_EQ(BodyOf(response), text);
  EXPECT_NE(response.find("Content-Disposition: attachment; filename=\"20261220-091502.csv\""),
            std::string::npos);

  struct NameCase {
    std::string_view file_name;
    std::string_view shown;
  };
  // Quotes, line ends, colons and spaces are dropped from the name, which turns the second case
  // into "abX-Evil1.csv". An empty name or one that is a path is replaced whole.
  const NameCase names[] = {{"", "ondokei.csv"},
                            {"a\"b\r\nX-Evil: 1.csv", "abX-Evil1.csv"},
                            {"../../etc/passwd", "ondokei.csv"},
                            {"20261220-091502-2.csv", "20261220-091502-2.csv"}};
  for (const NameCase& name : names) {
    std::string answer = AnswerBytes("GET /k7m2qa/run.csv HTTP/1.1\r\nHost: x\r\n\r\n", kCode,
                                     {std::string(name.file_name), text});
    // The closing quote and line end are part of the search, so a name with anything left over
    // after the expected text fails.
    EXPECT_NE(answer.find("filename=\"" + std::string(name.shown) + "\"\r\n"), std::string::npos)
        << name.file_name;
    EXPECT_EQ(answer.find("X-Evil: 1"), std::string::npos);
  }

  // Before the run's first sample there is nothing to download.
  EXPECT_EQ(StatusOf(AnswerBytes("GET /k7m2qa/run.csv HTTP/1.1\r\nHost: x\r\n\r\n", kCode, {})),
            204);
}

// The request is an owned string because one case is built by joining and another holds zero
// bytes, which is why that one is given its length of 11.
struct BytesCase {
  std::string name;
  std::string request;
  int status;
};

TEST(ShareRequestsTest, MalformedAndUnwelcomeRequestsAreRefused) {
  // The padding alone is kMaxHeaderBytes long, so with the lines around it the first header is
  // over the limit whatever that limit is.
  const BytesCase cases[] = {
      {"oversized header",
       "GET /k7m2qa HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(kMaxHeaderBytes, 'a') +
           "\r\n\r\n",
       431},
      {"a body", "GET /k7m2qa HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello", 400},
      {"chunked body",
       "GET /k7m2qa HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
       "chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
       400},
      {"no version", "GET /k7m2qa\r\n\r\n", 400},
      {"garbage", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11), 400},
      {"bad header line", "GET /k7m2qa HTTP/1.1\r\nHost x\r\n\r\n", 400},
      {"POST", "POST /k7m2qa HTTP/1.1\r\nHost: x\r\n\r\n", 405},
      {"PUT", "PUT /k7m2qa/run.csv HTTP/1.1\r\nHost: x\r\n\r\n", 405},
      {"dot dot", "GET /k7m2qa/../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", 404},
      {"encoded dot dot", "GET /k7m2qa/%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", 404},
      {"pictures without upgrade", "GET /k7m2qa/live HTTP/1.1\r\nHost: x\r\n\r\n", 426},
  };
  for (const BytesCase& c : cases) {
    // Each case gets a run with a marked text, so a refusal that still carried the download would
    // be caught.
    std::string response = AnswerBytes(c.request, kCode, {"x.csv", "secret-run\n"});
    EXPECT_EQ(StatusOf(response), c.status) << c.name;
    EXPECT_EQ(response.find("secret-run"), std::string::npos) << c.name;
  }
}

TEST(ShareRequestsTest, HeadAnswersTheHeadersAlone) {
  std::string response = AnswerBytes("HEAD /k7m2qa HTTP/1.1\r\nHost: x\r\n\r\n", kCode, {});
  EXPECT_EQ(StatusOf(response), 200);
  EXPECT_EQ(BodyOf(response), "");
  EXPECT_NE(response.find("Content-Length: "), std::string::npos);
  // The length must be that of the page a GET would bring; 0 would mean it was taken from the body
  // left out.
  EXPECT_EQ(response.find("Content-Length: 0\r\n"), std::string::npos);
}

}  // namespace
}  // namespace share
