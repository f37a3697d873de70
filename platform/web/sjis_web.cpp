// Shift-JIS on the web, whose iconv has no code page 932: through the generated tables.
#include "platform/sjis.h"
#include "platform/sjis_table.h"

namespace platform {

std::string Utf8ToSjis(std::string_view utf8) {
  return TableUtf8ToSjis(utf8);
}

std::string SjisToUtf8(std::string_view sjis) {
  return TableSjisToUtf8(sjis);
}

}  // namespace platform
