// SPDX-License-Identifier: GPL-2.0-or-later
// A settings file written in an ordinary editor, with the mistakes such files have: each
// line that is not read as meant is shown to the teacher and kept on standard error, with
// the file and the line's number.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/sjis.h"
#include "tests/support/program_run.h"

namespace apptest {
namespace {

TEST(SettingsLinesTest, EachLineNotReadAsMeantIsShownWithItsNumber) {
  support::RunHooks hooks;
  hooks.capture_errors = true;
  const std::string settings = machine::Utf8ToSjis(
      "' おんどけいの設定\r\nMaxx=60\r\nＺｉｄｏｕ＝０\r\nMin = 5\r\nU30T10C12\r\n");
  support::ProgramRun run("wait 500\nstate s", {"--sim"}, {{"ONDO.TXT", settings}}, hooks);
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  const std::vector<std::string> shown = run.State("s").Strings("HostMessages");
  const std::vector<std::string> expected = {
      "ONDO.TXT の 2 行目「Maxx=60」は ondokei の設定にありません。",
      "ONDO.TXT の 3 行目「Ｚｉｄｏｕ＝０」は全角で書かれていたので、半角として読みました（0）。",
      "ONDO.TXT の 4 行目「Min = 5」：「=」の前後に空白を入れないでください。",
      "ONDO.TXT の 5 行目「U30T10C12」はお知らせの決まりですが、次の行にお知らせの文がありません。",
  };
  std::string all;
  for (const std::string& m : shown) all += m + "\n";
  for (const std::string& part : expected) {
    EXPECT_NE(all.find(part), std::string::npos) << part << "\nshown:\n" << all;
  }
  EXPECT_NE(run.errors.find("/ONDO.TXT line 2: \"Maxx=60\" is not a setting ondokei knows"),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(run.State("s").Num("AutoScale"), 0);  // the full-width line took effect
}

}  // namespace
}  // namespace apptest
