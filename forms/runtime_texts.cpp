// SPDX-License-Identifier: GPL-2.0-or-later
#include "forms/runtime_texts.h"

#include "machine/sjis.h"

namespace forms {

// Supplies the runtime's own captions, converted from UTF-8 by a lambda that initializes a
// function-local static, so callers share one copy and may keep the reference.
const RuntimeTexts& BoxTexts() {
  static const RuntimeTexts texts = [] {
    auto s = [](const char* utf8) { return machine::Utf8ToSjis(utf8); };
    RuntimeTexts t;
    t.ok_button = s("了解");
    t.cancel = s("キャンセル");
    t.yes_button = s("&Y/はい");
    t.no_button = s("&N/いいえ");
    t.retry_button = s("再試行");
    t.close_mark = s("×");
    return t;
  }();
  return texts;
}

}  // namespace forms
