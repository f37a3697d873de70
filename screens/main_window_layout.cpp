// SPDX-License-Identifier: GPL-2.0-or-later
// The table of the main window "Pirun", the panel in columns 63 to 79 of the text screen.
// Foreground colour 0 for every control (the default, not repeated below); labels draw no
// frame. Label5, Label4, Text1, Label2, Label6 and Label3 make one yellow block over rows
// 0 to 4; Text2 shows a threshold message over rows 5 to 10, where it covers Setumei.

#include "screens/window_layouts.h"
#include "screens/window_texts.h"

namespace screens {

forms::FormLayout MainWindowLayout() {
  using enum forms::ControlKind;
  const WindowTexts& t = Texts();
  // clang-format off
  return {
      .form = {.name = "Pirun", .caption = t.pirun_caption,
               .top = 0, .left = 63, .height = 25, .width = 17,
               .back_color = 7, .fore_color = 0, .control_box = true},
      .controls = {
          // Label1 is covered by Text1 and Label5.
          {.name = "Label1", .index = 0, .kind = kLabel,
           .top =  1, .left =  9, .height = 1, .width =  4, .tab_index =  5,
           .back_color =  7, .enabled = true,  .caption = t.celsius},
          {.name = "Timer1", .kind = kTimer, .enabled = true, .interval = 0},
          {.name = "Timer2", .kind = kTimer, .enabled = true, .interval = 0},
          {.name = "Timer3", .kind = kTimer, .enabled = true, .interval = 0},
          {.name = "Label5", .kind = kLabel,
           .top =  0, .left = 11, .height = 2, .width =  4, .tab_index = 10,
           .back_color = 14, .enabled = false, .caption = ""},
          {.name = "Label4", .kind = kLabel,
           .top =  2, .left = 12, .height = 2, .width =  3, .tab_index =  7,
           .back_color = 14, .enabled = false, .caption = t.celsius},
          {.name = "Text1", .kind = kTextBox,
           .top =  1, .left =  1, .height = 3, .width = 11, .tab_index =  8,
           .back_color = 14, .enabled = false, .text = "Text1"},
          {.name = "Label2", .kind = kLabel,
           .top =  0, .left =  0, .height = 1, .width = 15, .tab_index =  9,
           .back_color = 14, .enabled = false, .caption = ""},
          {.name = "Label6", .kind = kLabel,
           .top =  1, .left =  0, .height = 3, .width =  1, .tab_index = 12,
           .back_color = 14, .enabled = false, .caption = ""},
          {.name = "Label3", .kind = kLabel,
           .top =  4, .left =  0, .height = 1, .width = 15, .tab_index =  6,
           .back_color = 14, .enabled = false, .caption = ""},
          {.name = "Setumei", .kind = kCommandButton,
           .top =  8, .left =  2, .height = 3, .width = 11, .tab_index =  1,
           .back_color =  7, .enabled = true,  .caption = t.setumei},
          {.name = "Settei", .kind = kCommandButton,
           .top = 11, .left =  2, .height = 3, .width = 11, .tab_index =  2,
           .back_color =  7, .enabled = true,  .caption = t.settei},
          {.name = "DataReset", .kind = kCommandButton,
           .top = 14, .left =  2, .height = 3, .width = 11, .tab_index =  3,
           .back_color =  7, .enabled = true,  .caption = t.data_reset},
          {.name = "Start", .kind = kCommandButton,
           .top = 17, .left =  2, .height = 3, .width = 11, .tab_index =  4,
           .back_color =  7, .enabled = true,  .caption = t.start},
          {.name = "Owari", .kind = kCommandButton,
           .top = 20, .left =  2, .height = 3, .width = 11, .tab_index =  0,
           .back_color =  7, .enabled = true,  .caption = t.owari},
          {.name = "Text2", .kind = kTextBox, .multi_line = true,
           .top =  5, .left =  0, .height = 6, .width = 15, .tab_index = 11,
           .back_color = 11, .enabled = false, .visible = false, .tab_stop = false, .text = ""},
      }};
  // clang-format on
}

}  // namespace screens
