// SPDX-License-Identifier: GPL-2.0-or-later
#include "screens/window_texts.h"

#include "core/core_texts.h"
#include "machine/sjis.h"

namespace screens {

// Builds the window texts on the first call and hands out the same object afterwards. The Japanese
// literals are UTF-8 and pass through `s` into Shift-JIS, while pure ASCII pieces go in as they
// are, their bytes being the same in both.
const WindowTexts& Texts() {
  static const WindowTexts texts = [] {
    auto s = [](const char* utf8) { return machine::Utf8ToSjis(utf8); };
    const std::string cr = "\r";
    WindowTexts t;
    t.pirun_caption = s("おんどけい");
    t.celsius = s("℃");
    t.setumei = s("せつめい");
    t.settei = s("せってい");
    t.data_reset = s("リセット");
    t.start = s("スタート");
    t.stop = s("ストップ");
    t.owari = s("おわり");
    t.air_sensor = s("きおんセンサー");
    t.liquid_sensor = s("えきおんセンサー");
    t.seconds = s("秒");
    t.erase_question = s("データをけしますか？");
    t.quit_question = s("本当に終了しますか？");
    t.explanation =
        s("せってい：めもりのつけかた、センサーの") + cr + s("　　　　　しゅるいをきめます。") +
        cr + s("リセット：そくていデータをけします。") + cr +
        s("スタート：そくていをはじめます。") + cr + s("おわる　：しゅうりょうします。") + cr;
    t.explanation_title = s("プログラムのせつめい");
    // Not passed through `s`: core's text has to be Shift-JIS already, and a second conversion
    // would take it for UTF-8.
    t.box_silent = core::Texts().not_connected;  // as start-up prints it
    t.series_full = s("データがいっぱいです。") + cr + s("さきにリセットしてください。");
    t.no_reading = "  --";
    t.fsettei_caption = s("おんどけいのせってい");
    t.cancel = s("キャンセル");
    t.sensor_kind = s("センサーのしゅるい");
    t.liquid_option = s("えきおんセンサー（～１００）");
    // The two ASCII spaces fill the cells of one full-width character: 7 x 2 + 2 = 16 cells before
    // the bracket, the same as 8 x 2 in liquid_option.
    t.air_option = s("きおんセンサー  （～５０）");
    t.display_settings = s("ひょうじのせってい");
    t.automatic = s("じどうでつける");
    t.highest = s("おんどけいのさいこうち");
    t.lowest = s("おんどけいのさいていち");
    t.finish = s("せっていをおわる");
    return t;
  }();
  return texts;
}

}  // namespace screens
