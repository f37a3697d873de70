#pragma once
// The texts of the main window and the settings dialog, in Shift-JIS.

#include <string>

namespace forms {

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

}  // namespace forms
