// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The texts of the measurement core, in Shift-JIS: the start-up's progress lines and the
// port question.

#include <string>

namespace core {

struct CoreTexts {
  // The settings file.
  std::string setting_defaults, reading_settings, settings_done;
  // The sensor-table files.
  std::string reading_liquid, reading_air, not_enough_data;
  // The box.
  std::string not_connected, port_title, port_enter, port_current, port_is, port_check_power;
};

// Converted once, on first use.
const CoreTexts& Texts();

}  // namespace core
