// SPDX-License-Identifier: GPL-2.0-or-later
// The table of the settings dialog "Fsettei", without a control box. Background colour 7
// and foreground colour 0 for every control (the defaults, not repeated below). Frame1 boxes
// the scale rows and Frame2 the sensor choice, but no control sits inside a frame: every
// position counts from the form. Option3(0) is the air-temperature sensor and Option3(1) the
// liquid one; they are one group, reached by Tab only through element 0.

#include "screens/window_layouts.h"
#include "screens/window_texts.h"

namespace screens {

forms::FormLayout SettingsDialogLayout() {
  using enum forms::ControlKind;
  const WindowTexts& t = Texts();
  // clang-format off
  return {
      .form = {.name = "Fsettei", .caption = t.fsettei_caption,
               .top = 2, .left = 18, .height = 21, .width = 42,
               .back_color = 7, .fore_color = 0, .control_box = false},
      .controls = {
          {.name = "FCancel", .kind = kCommandButton,
           .top = 16, .left =  1, .height =  3, .width = 12, .tab_index =  6,
           .enabled = true,  .caption = t.cancel},
          {.name = "Frame2", .kind = kFrame,
           .top = 10, .left =  0, .height =  6, .width = 39, .tab_index = 10,
           .enabled = false, .caption = t.sensor_kind},
          {.name = "Option3", .index = 1, .kind = kOptionButton,
           .top = 14, .left =  2, .height =  1, .width = 35, .tab_index =  5,
           .enabled = true,  .tab_stop = false, .caption = t.liquid_option, .value = 0},
          {.name = "Option3", .index = 0, .kind = kOptionButton,
           .top = 11, .left =  2, .height =  3, .width = 34, .tab_index =  4,
           .enabled = true,  .caption = t.air_option, .value = forms::kValueSelected},
          {.name = "Frame1", .kind = kFrame,
           .top =  0, .left =  0, .height = 10, .width = 39, .tab_index =  9,
           .enabled = false, .caption = t.display_settings},
          {.name = "Check1", .kind = kCheckBox,
           .top =  1, .left =  2, .height =  3, .width = 22, .tab_index =  1,
           .enabled = true,  .caption = t.automatic, .value = 0},
          {.name = "Label1", .kind = kLabel,
           .top =  4, .left =  2, .height =  1, .width = 25, .tab_index =  7,
           .enabled = false, .caption = t.highest},
          {.name = "Label2", .kind = kLabel,
           .top =  7, .left =  2, .height =  1, .width = 23, .tab_index =  8,
           .enabled = false, .caption = t.lowest},
          {.name = "Label3", .kind = kLabel,
           .top =  4, .left = 33, .height =  1, .width =  3, .tab_index = 11,
           .enabled = false, .caption = t.celsius},
          {.name = "Text1", .kind = kTextBox,
           .top =  3, .left = 25, .height =  3, .width =  8, .tab_index =  2,
           .enabled = true,  .text = "Text1"},
          {.name = "Label4", .kind = kLabel,
           .top =  7, .left = 33, .height =  1, .width =  4, .tab_index = 12,
           .enabled = false, .caption = t.celsius},
          {.name = "Text2", .kind = kTextBox,
           .top =  6, .left = 25, .height =  3, .width =  8, .tab_index =  3,
           .enabled = true,  .text = "Text2"},
          {.name = "Owaru", .kind = kCommandButton,
           .top = 16, .left = 19, .height =  3, .width = 20, .tab_index =  0,
           .enabled = true,  .caption = t.finish},
      }};
  // clang-format on
}

}  // namespace screens
