// SPDX-License-Identifier: GPL-2.0-or-later
// A settings file written in an ordinary editor, with the mistakes such files have: each
// line that is not read as meant is shown to the teacher and kept on standard error, with
// the file and the line's number.

#include <gtest/gtest.h>

#include <algorithm>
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

// A run whose folder holds the settings file `name`, looked at after half a second.
struct SettingsRun {
  SettingsRun(const std::string& name, const std::string& content)
      : run("wait 500\nstate s", {"--sim"}, {{name, content}}, [] {
          support::RunHooks hooks;
          hooks.capture_errors = true;
          return hooks;
        }()) {}
  std::vector<std::string> Shown() const { return run.State("s").Strings("HostMessages"); }
  double Num(const std::string& key) const { return run.State("s").Num(key); }
  support::ProgramRun run;
};

// Each of `expected` is shown whole, once.
void ExpectShown(const std::vector<std::string>& shown, const std::vector<std::string>& expected) {
  std::string all;
  for (const std::string& m : shown) all += m + "\n";
  for (const std::string& message : expected) {
    EXPECT_EQ(std::count(shown.begin(), shown.end(), message), 1) << message << "\nshown:\n" << all;
  }
}

// Every value the program takes as another than the one written is told with its line and
// what it is taken as, and is taken as it always was.
TEST(SettingsLinesTest, EveryValueTakenAsAnotherIsShownWithItsLine) {
  std::string settings =
      "' おんどけいの設定\r\nZidou=0\r\nMax=200\r\nMin=-40\r\nOndokeiBack=21\r\n"
      "Port=7\r\nKion=5\r\nU400T99999C20\r\nあつい\r\n";
  for (int i = 2; i <= 31; ++i) settings += "D" + std::to_string(i) + "\r\nさむい\r\n";
  const SettingsRun r("ONDO.TXT", machine::Utf8ToSjis(settings));
  ASSERT_EQ(r.run.exit_code, 0) << r.run.errors;
  const struct {
    std::string what;
    std::string message;
  } told[] = {
      {"the scale's top",
       "ONDO.TXT の 3 行目「Max=200」：めもりは -30 度から 120 度までなので、120 "
       "として読みました。"},
      {"the scale's bottom",
       "ONDO.TXT の 4 行目「Min=-40」：めもりは -30 度から 120 "
       "度までなので、-30 として読みました。"},
      {"a colour",
       "ONDO.TXT の 5 行目「OndokeiBack=21」：色の番号は 0 から 15 までなので、5 "
       "として読みました。"},
      {"the port",
       "ONDO.TXT の 6 行目「Port=7」：ポートの番号は 1 から 4 までなので、COM4 "
       "を使います。"},
      {"the sensor",
       "ONDO.TXT の 7 行目「Kion=5」：Kion は -1（きおんセンサー）か "
       "0（えきおんセンサー）です。5 は 0 と同じえきおんセンサーとして読みました。"},
      {"a rule's temperature",
       "ONDO.TXT の 8 行目「U400T99999C20」：お知らせの温度は -327.68 "
       "度から 327.67 度までなので、327.67 度として読みました。"},
      {"a rule's time",
       "ONDO.TXT の 8 行目「U400T99999C20」：お知らせを出す秒数は 32767 "
       "秒までなので、32767 秒として読みました。"},
      {"a rule's colour",
       "ONDO.TXT の 8 行目「U400T99999C20」：C のあとの色の番号は 0 から 15 "
       "までなので、4 として読みました。"},
      {"the 31st rule",
       "ONDO.TXT の 68 行目「D31」は 31 個目のお知らせの決まりです。決まりは 30 "
       "個までなので、30 個目の決まりをこの決まりでおきかえました。"},
  };
  for (const auto& t : told) {
    SCOPED_TRACE(t.what);
    ExpectShown(r.Shown(), {t.message});
  }
  EXPECT_NE(r.run.errors.find("/ONDO.TXT line 6: \"Port=7\": the port is 1 to 4; COM4 is used"),
            std::string::npos)
      << r.run.errors;
  // Taken as before: the values stored, the box found on COM4, thirty rules.
  EXPECT_EQ(r.Num("ScaleMax"), 120);
  EXPECT_EQ(r.Num("ScaleMin"), -30);
  EXPECT_EQ(r.Num("OndokeiBack"), 5);
  EXPECT_EQ(r.Num("PortNumber"), 4);
  EXPECT_EQ(r.Num("SensorKind"), 5);
  EXPECT_EQ(r.Num("RuleCount"), 30);
}

// A scale whose top is not above its bottom is put in order and told with both lines, or
// with the one line when the other bound is its default.
TEST(SettingsLinesTest, AScaleOutOfOrderIsShownWithItsLines) {
  const struct {
    std::string settings;
    std::string message;
    double max, min;
  } cases[] = {
      {"Zidou=0\r\nMax=5\r\nMin=10\r\n",
       "ONDO.TXT の 2 行目「Max=5」と 3 行目「Min=10」：Max が Min "
       "より大きくないので、めもりを Min=5、Max=15 にしました。",
       15, 5},
      {"Zidou=0\r\nMax=-20\r\n",
       "ONDO.TXT の 2 行目「Max=-20」：Max が Min より大きくないので、めもりを Min=-20、Max=-10 "
       "にしました。",
       -10, -20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    const SettingsRun r("ONDO.TXT", c.settings);
    ASSERT_EQ(r.run.exit_code, 0) << r.run.errors;
    ExpectShown(r.Shown(), {c.message});
    EXPECT_EQ(r.Num("ScaleMax"), c.max);
    EXPECT_EQ(r.Num("ScaleMin"), c.min);
  }
}

// "Zidou=yes" and "Kion=yes" are read as 0, and the message says what 0 means and how to
// write either choice.
TEST(SettingsLinesTest, AWordForKionOrZidouSaysWhatItIsReadAs) {
  const SettingsRun r("ONDO.TXT", "Zidou=yes\r\nKion=yes\r\nZidou=-1.0\r\n");
  ASSERT_EQ(r.run.exit_code, 0) << r.run.errors;
  ExpectShown(r.Shown(), {
                             "ONDO.TXT の 1 行目「Zidou=yes」：値が整数ではないので、0 "
                             "として読みました。Zidou=0 はめもりを Max と Min "
                             "で決めるという意味です。じどうでつけるときは Zidou=-1、Max と Min "
                             "で決めるときは Zidou=0 と書きます。",
                             "ONDO.TXT の 2 行目「Kion=yes」：値が整数ではないので、0 "
                             "として読みました。Kion=0 "
                             "はえきおんセンサーを使うという意味です。きおんセンサーは "
                             "Kion=-1、えきおんセンサーは Kion=0 と書きます。",
                             "ONDO.TXT の 3 行目「Zidou=-1.0」：値が整数ではないので、-1 "
                             "として読みました。Zidou=-1 "
                             "はめもりをじどうでつけるという意味です。じどうでつけるときは "
                             "Zidou=-1、Max と Min で決めるときは Zidou=0 と書きます。",
                         });
  EXPECT_NE(r.run.errors.find("line 1: \"Zidou=yes\": the value is not a whole number; it is "
                              "read as 0, a fixed scale from Min to Max"),
            std::string::npos)
      << r.run.errors;
  EXPECT_EQ(r.Num("AutoScale"), -1);
  EXPECT_EQ(r.Num("SensorKind"), 0);
}

// A settings file saved as "ONDO.TXT.txt" (an editor that adds ".txt" where the system
// hides extensions) is read and said; its lines are named under the name it has. A key one
// edit away from a known setting names that setting.
TEST(SettingsLinesTest, AFileWithAnAddedExtensionIsReadAndAKeyNearAKnownOneNamed) {
  const SettingsRun r("ONDO.TXT.txt", "Zidou=0\r\nMxa=60\r\nMix=5\r\nTort=2\r\nPort=3\r\n");
  ASSERT_EQ(r.run.exit_code, 0) << r.run.errors;
  const std::string path = r.run.folder + "/ONDO.TXT.txt";
  ExpectShown(r.Shown(),
              {
                  "ONDO.TXT.txt を ONDO.TXT として読みました（" + path + "）。",
                  "ONDO.TXT.txt の 2 行目「Mxa=60」は ondokei の設定にありません。Max "
                  "のことですか。この行は読みませんでした。",
                  "ONDO.TXT.txt の 3 行目「Mix=5」は ondokei の設定にありません。Max か Min "
                  "のことですか。この行は読みませんでした。",
                  "ONDO.TXT.txt の 4 行目「Tort=2」は ondokei の設定にありません。Port "
                  "のことですか。設定にないので、お知らせの決まりとして読み、次の行をその文にしま"
                  "した。",
              });
  EXPECT_NE(r.run.errors.find("settings from " + path + ", read as ONDO.TXT"), std::string::npos)
      << r.run.errors;
  EXPECT_NE(r.run.errors.find("line 3: \"Mix=5\" is not a setting ondokei knows (did you mean "
                              "Max or Min?); the line is not read"),
            std::string::npos)
      << r.run.errors;
  EXPECT_EQ(r.Num("AutoScale"), 0);   // the file was read ...
  EXPECT_EQ(r.Num("ScaleMax"), 100);  // ... and the unknown keys were not
  EXPECT_EQ(r.Num("RuleCount"), 1);   // Tort=2 took a rule, with Port=3 as its message
  EXPECT_EQ(r.Num("PortNumber"), 1);
}

}  // namespace
}  // namespace apptest
