#pragma once
// The texts of the forms, in Shift-JIS: the main window, the settings dialog, the modal
// boxes' buttons and the mark of a form's control box.

#include <string>

namespace forms {

struct WindowTexts {
  std::string pirun_caption, celsius, setumei, settei, data_reset, start, stop, owari;
  std::string air_sensor, liquid_sensor, seconds;
  std::string erase_question, quit_question, explanation, explanation_title;
  std::string box_silent, series_full, no_reading;
  std::string fsettei_caption, cancel, sensor_kind, liquid_option, air_option, display_settings;
  std::string automatic, highest, lowest, finish;
  std::string ok_button, yes_button, no_button, retry_button, close_mark;
};

// Converted once, on first use.
const WindowTexts& Texts();

}  // namespace forms
