#pragma once
// The conversions of platform/sjis.h done with tables made at build time from code page 932
// (platform/sjis_data.h), for platforms whose iconv has no CP932: the web build converts
// through these. They give what the iconv conversions give, byte for byte, replacements
// included.

#include <string>
#include <string_view>

namespace platform {

std::string TableUtf8ToSjis(std::string_view utf8);
std::string TableSjisToUtf8(std::string_view sjis);

}  // namespace platform
