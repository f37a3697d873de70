// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The texts of the program's two forms, in Shift-JIS: the main window and the settings
// dialog. The modal boxes' texts are the form runtime's (forms/runtime_texts.h).

#include <string>

namespace screens {

struct WindowTexts {
  std::string pirun_caption, celsius, setumei, settei, data_reset, start, stop, owari;
  std::string air_sensor, liquid_sensor, seconds;
  std::string erase_question, quit_question, explanation, explanation_title;
  std::string box_silent, series_full, no_reading;
  std::string fsettei_caption, cancel, sensor_kind, liquid_option, air_option, display_settings;
  std::string automatic, highest, lowest, finish;
};

// Converted once, on first use.
const WindowTexts& Texts();

}  // namespace screens
