// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/core_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/sjis.h"

namespace {

// Every text converted whole: a character that code page 932 lacks would have become "?",
// which no Shift-JIS byte of these texts is.
TEST(CoreTextsTest, EveryTextIsWholeShiftJis) {
  const core::CoreTexts& t = core::Texts();
  const std::string* texts[] = {&t.setting_defaults, &t.reading_settings, &t.settings_done,
                                &t.reading_liquid,   &t.reading_air,      &t.not_enough_data,
                                &t.not_connected,    &t.port_title,       &t.port_enter,
                                &t.port_current,     &t.port_is,          &t.port_check_power};
  for (const std::string* text : texts) {
    EXPECT_FALSE(text->empty());
    EXPECT_EQ(text->find('?'), std::string::npos) << machine::SjisToUtf8(*text);
    EXPECT_EQ(machine::Utf8ToSjis(machine::SjisToUtf8(*text)), *text);
  }
}

}  // namespace
