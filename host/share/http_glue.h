// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Between the share's replies and Boost.Beast's messages; for the share's own sources only
// (the folder links Boost privately).

#include <boost/beast/http.hpp>
#include <string_view>

#include "host/share/requests.h"

namespace share {

namespace http = boost::beast::http;

using RequestParser = http::request_parser<http::empty_body>;
using Response = http::response<http::string_body>;

// Sets the share's limits on a parser that has read nothing yet: the header's size, and no
// body at all (none of the share's requests has one).
void LimitParser(RequestParser& parser);

Method MethodOf(http::verb verb);

// Beast's view of a text as the standard one.
inline std::string_view View(boost::beast::string_view text) {
  return {text.data(), text.size()};
}

// The reply as a response to a request of that HTTP version; HEAD gets the headers alone.
Response ToResponse(const Reply& reply, unsigned version, bool keep_alive, Method method);

}  // namespace share
