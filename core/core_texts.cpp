// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/core_texts.h"

#include "machine/sjis.h"

namespace core {

// The function-local static is filled by the lambda on the first call, and the language makes a
// concurrent first call wait for it. Later calls hand out the same object, so callers may keep the
// reference instead of copying the strings.
const CoreTexts& Texts() {
  static const CoreTexts texts = [] {
    auto s = [](const char* utf8) { return machine::Utf8ToSjis(utf8); };
    CoreTexts t;
    t.setting_defaults = s("基本数値設定中");
    t.reading_settings = s("Ondo.txt 読み込み中");
    t.settings_done = s("設定終了");
    t.reading_liquid = s("液温データを読みこみます。");
    t.reading_air = s("気温データを読みこみます。");
    t.not_enough_data = s("データが足りません！");
    t.not_connected = s("ぴるんが接続されていません!");  // an ASCII exclamation mark
    t.port_title = s("「ぴるん」がつながっていません！");
    t.port_enter = s("  「ピルン」が接続してあるシリアルポート番号を入力して下さい。");
    t.port_current = s("現在のシリアルポート番号は");
    t.port_is = s("です。");
    t.port_check_power = s("  または、「ぴるん」の電源を確認して下さい。");
    return t;
  }();
  return texts;
}

}  // namespace core
