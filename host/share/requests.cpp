// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/share/requests.h"

#include <algorithm>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <sstream>

#include "host/share/http_glue.h"
#include "host/share/viewer_assets.h"

namespace share {
namespace {

// Names are compared exactly. An unknown name gives an empty view, so the reply keeps its status
// and merely has no body.
std::string_view Asset(std::string_view name) {
  for (const ViewerAsset& asset : ViewerAssets()) {
    if (asset.name == name) return asset.bytes;
  }
  return {};
}

// The page names its script and style under the code: "@CODE@" stands for it.
std::string WithCode(std::string_view text, std::string_view code) {
  static constexpr std::string_view kMark = "@CODE@";
  std::string out;
  size_t from = 0;
  // With code "k7", "a@CODE@b" is found at 1, gives "a" and "k7", and the search resumes at 7; the
  // inserted code is never searched itself.
  for (size_t at; (at = text.find(kMark, from)) != std::string_view::npos;
       from = at + kMark.size()) {
    out.append(text.substr(from, at - from)).append(code);
  }
  out.append(text.substr(from));
  return out;
}

// A kept run's name as it may stand in a header: letters, digits, '.', '-' and '_' only.
std::string DownloadName(std::string_view file_name) {
  std::string name;
  for (char c : file_name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '.' || c == '-' || c == '_';
    if (plain) name += c;
  }
  // Dropped characters can leave only an extension: a name in Japanese letters ending in ".csv"
  // comes out as ".csv" and takes the default, as an empty name does.
  if (name.empty() || name.front() == '.') name = "ondokei.csv";
  return name;
}

Reply Plain(int status, std::string_view asset, std::string_view code) {
  return {status, "text/html; charset=utf-8", WithCode(Asset(asset), code), {}};
}

// ASCII alone, whatever the locale; other bytes pass unchanged.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameInAnyCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool LetterOrDigit(char c) {
  c = Lower(c);
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

// The right code passes this test too, so ask only after TargetOf has said kWrongCode.
bool IsGuess(std::string_view target) {
  target = target.substr(0, target.find('?'));
  if (target.empty() || target[0] != '/') return false;
  // "/abc/def" has its second slash at 4, so 3 characters are taken. With no second slash the
  // count stays huge and substr stops at the end; "//x" gives an empty part, which all_of alone
  // would accept.
  std::string_view first = target.substr(1, target.find('/', 1) - 1);
  return !first.empty() && std::all_of(first.begin(), first.end(), LetterOrDigit);
}

Reply Busy(int seconds) {
  // At 0 ToResponse would leave out Retry-After, and the page would reload without a pause.
  seconds = std::max(1, seconds);
  const std::string after = std::to_string(seconds);
  std::string page =
      "<!doctype html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
      "<meta http-equiv=\"refresh\" content=\"" +
      after +
      "\"><title>おんどけい</title></head>\n"
      "<body><p>こんでいます。" +
      after + " びょうで もういちど つなぎます。</p></body></html>\n";
  return {429, "text/html; charset=utf-8", std::move(page), {}, seconds};
}

Target TargetOf(std::string_view target, std::string_view code) {
  target = target.substr(0, target.find('?'));
  // An empty code would match every target that starts with a slash, so it is refused first. A
  // code of 8 needs a target of at least 9 characters, which also keeps the substr below in range.
  if (code.empty() || target.size() < code.size() + 1 || target[0] != '/' ||
      !SameInAnyCase(target.substr(1, code.size()), code)) {
    return Target::kWrongCode;
  }
  std::string_view rest = target.substr(code.size() + 1);
  if (rest.empty() || rest == "/") return Target::kViewerPage;
  if (rest[0] != '/') return Target::kWrongCode;  // "/CODExyz": a longer code is a wrong one
  rest.remove_prefix(1);
  if (rest == "viewer.js") return Target::kViewerScript;
  if (rest == "viewer.css") return Target::kViewerStyle;
  if (rest == "run.csv") return Target::kRunCsv;
  if (rest == "live") return Target::kPictures;
  return Target::kNotFound;
}

Reply Answer(Method method, Target target, std::string_view code, const RunCopy& run) {
  // The method is judged before the target, so a POST gets 405 whether its code is right or wrong.
  if (method == Method::kOther) return {405, "text/plain; charset=utf-8", "405\n", {}};
  switch (target) {
    case Target::kViewerPage:
      return Plain(200, "viewer.html", code);
    case Target::kViewerScript:
      return {200, "text/javascript; charset=utf-8", std::string(Asset("viewer.js")), {}};
    case Target::kViewerStyle:
      return {200, "text/css; charset=utf-8", std::string(Asset("viewer.css")), {}};
    case Target::kRunCsv:
      // Before the run's first sample there is nothing to download.
      if (run.text.empty()) return {204, "text/csv; charset=us-ascii", {}, {}};
      return {200, "text/csv; charset=us-ascii", run.text, DownloadName(run.file_name)};
    case Target::kPictures:
      // Reached only by a request that is no WebSocket upgrade.
      return {426, "text/plain; charset=utf-8", "426\n", {}};
    case Target::kWrongCode:
      // The empty code keeps the real one out of this page: a mark in it would simply vanish.
      return Plain(404, "wrong_code.html", {});
    case Target::kNotFound:
      break;
  }
  return {404, "text/plain; charset=utf-8", "404\n", {}};
}

void LimitParser(RequestParser& parser) {
  parser.header_limit(static_cast<std::uint32_t>(kMaxHeaderBytes));
  // A request that declares a longer body than 0 becomes a parse error, which is answered with
  // 400.
  parser.body_limit(0);
}

Method MethodOf(http::verb verb) {
  if (verb == http::verb::get) return Method::kGet;
  if (verb == http::verb::head) return Method::kHead;
  return Method::kOther;
}

Response ToResponse(const Reply& reply, unsigned version, bool keep_alive, Method method) {
  Response response{static_cast<http::status>(reply.status), version};
  response.set(http::field::server, "ondokei");
  // Nothing is to be kept by a cache: the run's text grows, so each download must fetch it anew.
  response.set(http::field::cache_control, "no-store");
  response.set("X-Content-Type-Options", "nosniff");
  // The page's address contains the join code; this keeps the browser from passing it on in a
  // Referer header.
  response.set("Referrer-Policy", "no-referrer");
  if (!reply.content_type.empty()) response.set(http::field::content_type, reply.content_type);
  if (!reply.download_name.empty()) {
    // The name goes between quotes unescaped, so it must already have been through DownloadName.
    response.set(http::field::content_disposition,
                 "attachment; filename=\"" + reply.download_name + "\"");
  }
  if (reply.retry_after > 0)
    response.set(http::field::retry_after, std::to_string(reply.retry_after));
  response.keep_alive(keep_alive);
  if (method == Method::kHead) {
    // HEAD announces the length GET would have while the body stays empty; prepare_payload would
    // count that empty body and announce 0.
    response.content_length(reply.body.size());
  } else {
    response.body() = reply.body;
    response.prepare_payload();
  }
  return response;
}

std::string AnswerBytes(std::string_view request, std::string_view code, const RunCopy& run) {
  RequestParser parser;
  LimitParser(parser);
  boost::system::error_code error;
  // Without this, put may stop after the header; eager, the single call goes on into whatever
  // follows it.
  parser.eager(true);
  size_t used = parser.put(boost::asio::buffer(request.data(), request.size()), error);
  (void)used;
  Reply reply;
  // These stand when parsing fails: HTTP/1.1, connection closed, and GET so that the error's text
  // is sent.
  unsigned version = 11;
  bool keep_alive = false;
  Method method = Method::kGet;
  // Tested before the general case, since this error would also satisfy it and turn 431 into 400.
  // An unfinished header, or no bytes at all, ends as 400.
  if (error == http::error::header_limit) {
    reply = {431, "text/plain; charset=utf-8", "431\n", {}};
  } else if (error || !parser.is_header_done()) {
    reply = {400, "text/plain; charset=utf-8", "400\n", {}};
  } else {
    const auto& message = parser.get();
    method = MethodOf(message.method());
    version = message.version();
    keep_alive = message.keep_alive();
    // No ledger is asked here, so Busy never comes from this path, and /CODE/live gets 426 even
    // for a WebSocket upgrade.
    reply = Answer(method, TargetOf(View(message.target()), code), code, run);
  }
  std::ostringstream out;
  out << ToResponse(reply, version, keep_alive, method);
  return out.str();
}

}  // namespace share
