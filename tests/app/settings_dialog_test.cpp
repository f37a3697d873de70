// SPDX-License-Identifier: GPL-2.0-or-later
// The settings dialog through the whole program, headless: what the scale boxes, the
// check box and the sensor choice make of the settings, and how the dialog resumes a
// paused measurement.

#include <gtest/gtest.h>

#include <string>

#include "core/sensor_tables.h"
#include "machine/graphics_plane.h"
#include "tests/support/program_run.h"

namespace {

using support::ProgramRun;

struct ScaleCase {
  const char* text1;
  const char* text2;
  double scale_max;
  double scale_min;
};

// Types into both boxes (a click empties a box) and applies. The run starts on the
// automatic scale (10 to 30 for the still room); typing into a box turns it off.
TEST(SettingsDialogTest, TypedScalesTable) {
  const ScaleCase cases[] = {
      {"50", "20", 50, 20},     {"120", "-40", 100, -30}, {"25", "25", 35, 25},
      {"5", "0", 10, 0},        {"40", "12.5", 40, 12.5}, {"abc", "30", 30, 0},
      {" 60x", "&H14", 60, 20}, {"-50", "130", 120, -40},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(std::string(c.text1) + " / " + c.text2);
    ProgramRun run(std::string("wait 300\nclick Pirun.Settei\nstate open\nclick Fsettei.Text1\n"
                               "type ") +
                   c.text1 + "\nclick Fsettei.Text2\ntype " + c.text2 +
                   "\nclick Fsettei.Owaru\nstate s\n");
    const auto& open = run.State("open");
    EXPECT_EQ(open.Str("Fsettei.Text1.Text"), " 30");
    EXPECT_EQ(open.Str("Fsettei.Text2.Text"), " 10");
    EXPECT_EQ(open.Num("Fsettei.Check1.Value"), 1);
    const auto& s = run.State("s");
    EXPECT_EQ(s.Num("AutoScale"), 0);
    EXPECT_EQ(s.Num("ScaleMax"), c.scale_max);
    EXPECT_EQ(s.Num("ScaleMin"), c.scale_min);
    EXPECT_EQ(s.Num("ShownMax"), c.scale_max);
    EXPECT_EQ(s.Num("ShownMin"), c.scale_min);
    EXPECT_EQ(s.state->PixelsPerDegree, 330.0f / static_cast<float>(c.scale_max - c.scale_min));
    EXPECT_FALSE(s.Bool("Fsettei.Visible"));
    EXPECT_TRUE(s.Bool("Pirun.Visible"));
  }
}

// The same with the keyboard: Enter in a box moves on to the next control and turns the
// automatic scale off; Enter on Owaru applies. A box left empty shows its value again.
TEST(SettingsDialogTest, EnterMovesThroughTheBoxes) {
  ProgramRun keys(
      "wait 300\nclick Pirun.Settei\nclick Fsettei.Text1\ntype 50\nkey Enter\n"
      "state moved\ntype 20\nkey Enter\nkey Enter\nstate s\n");
  EXPECT_EQ(keys.State("moved").Num("Fsettei.Check1.Value"), 0);
  EXPECT_EQ(keys.State("moved").Str("Fsettei.Text2.Text"), "");
  EXPECT_EQ(keys.State("s").Num("ScaleMax"), 50);
  EXPECT_EQ(keys.State("s").Num("ScaleMin"), 20);
  EXPECT_FALSE(keys.State("s").Bool("Fsettei.Visible"));

  ProgramRun empty(
      "wait 300\nclick Pirun.Settei\nclick Fsettei.Text1\nclick Fsettei.Text2\n"
      "state s\n");
  EXPECT_EQ(empty.State("s").Str("Fsettei.Text1.Text"), " 30");
  EXPECT_EQ(empty.State("s").Num("Fsettei.Check1.Value"), 1);
}

// Check1 ticked: the boxes are not read and the live reading (21 degrees in the still room)
// gives the scale 10 to 30.
TEST(SettingsDialogTest, TickedCheckBoxChoosesTheScaleFromTheReading) {
  ProgramRun run(
      "wait 300\nclick Pirun.Settei\nstate open\nclick Fsettei.Check1\n"
      "click Fsettei.Owaru\nstate s\n",
      {"--sim"}, {{"ONDO.TXT", "Zidou=0\r\nMax=50\r\nMin=0\r\n"}});
  EXPECT_EQ(run.State("open").Num("Fsettei.Check1.Value"), 0);
  const auto& s = run.State("s");
  EXPECT_EQ(s.Num("AutoScale"), -1);
  EXPECT_EQ(s.Num("ScaleMax"), 30);
  EXPECT_EQ(s.Num("ScaleMin"), 10);
}

// An AutoScale of the settings file that is neither -1 nor 0 counts as manual: the box is
// clear, and FCancel keeps the value and the box as they were.
TEST(SettingsDialogTest, OddAutoScaleOpensClearAndCancelKeepsIt) {
  ProgramRun run(
      "wait 300\nclick Pirun.Settei\nstate open\nclick Fsettei.FCancel\n"
      "click Pirun.Settei\nstate again\n",
      {"--sim"}, {{"ONDO.TXT", "Zidou=5\r\nMax=40\r\nMin=0\r\n"}});
  EXPECT_EQ(run.State("open").Num("Fsettei.Check1.Value"), 0);
  EXPECT_EQ(run.State("again").Num("Fsettei.Check1.Value"), 0);
  EXPECT_EQ(run.State("again").Num("AutoScale"), 5);
  EXPECT_EQ(run.State("again").Num("ScaleMax"), 40);
}

// Esc in the dialog does what キャンセル does: the choice is dropped and the dialog closes.
TEST(SettingsDialogTest, EscCancels) {
  const std::string choose = "wait 300\nclick Pirun.Settei\nclick Fsettei.Option3(1)\n";
  ProgramRun esc(choose + "key Esc\nstate s\n");
  ProgramRun cancel(choose + "click Fsettei.FCancel\nstate s\n");
  const auto& e = esc.State("s");
  EXPECT_FALSE(e.Bool("Fsettei.Visible"));
  EXPECT_TRUE(e.Bool("Pirun.Visible"));
  EXPECT_EQ(e.Num("SensorKind"), -1);
  EXPECT_EQ(e.json, cancel.State("s").json);
}

TEST(SettingsDialogTest, SensorChoiceAppliedOrCancelled) {
  const std::string choose = "wait 300\nclick Pirun.Settei\nclick Fsettei.Option3(1)\n";
  ProgramRun cancel(choose + "state chosen\nclick Fsettei.FCancel\nstate s\n");
  EXPECT_EQ(cancel.State("chosen").Num("Fsettei.Option3(1).Value"), -1);
  EXPECT_EQ(cancel.State("chosen").Num("Fsettei.Option3(0).Value"), 0);
  const auto& c = cancel.State("s");
  EXPECT_EQ(c.Num("SensorKind"), -1);
  EXPECT_EQ(c.Num("Fsettei.Option3(0).Value"), -1);
  EXPECT_EQ(c.Num("Fsettei.Option3(1).Value"), 0);
  EXPECT_EQ(c.state->ActiveTable, core::BuiltInAirTable());
  EXPECT_EQ(c.Str("Pirun.Label2.Caption"), "きおんセンサー");

  ProgramRun apply(choose + "click Fsettei.Owaru\nwait 300\nstate s\nscreenshot s\n");
  const auto& a = apply.State("s");
  EXPECT_EQ(a.Num("SensorKind"), 0);
  EXPECT_EQ(a.state->ActiveTable, core::BuiltInLiquidTable());
  EXPECT_EQ(a.Str("Pirun.Label2.Caption"), "えきおんセンサー");
  // The live value now reads the liquid table.
  EXPECT_EQ(
      a.Str("Pirun.Text1.Text"),
      "   " + std::to_string(core::BuiltInLiquidTable()[static_cast<size_t>(a.Num("PortReply"))]));
  // Label2 holds 15 cells (columns 64 to 78 of row 1) and the caption needs 16: it is cut
  // after its seventh character, so column 78 is a blank cell, not half a glyph.
  const auto& shot = apply.Shot("s");
  const machine::Rgb blank = shot.At(78 * 8, 16);
  for (int y = 16; y < 32; ++y) {
    for (int x = 78 * 8; x < 79 * 8; ++x) {
      ASSERT_EQ(shot.At(x, y), blank) << x << "," << y;
    }
  }
  EXPECT_EQ(blank, machine::Palette()[14]);
}

// Owaru and FCancel resume a paused measurement also before its first sample.
TEST(SettingsDialogTest, ClosingResumesAMeasurementWithNoSampleYet) {
  for (const char* close : {"Fsettei.Owaru", "Fsettei.FCancel"}) {
    SCOPED_TRACE(close);
    ProgramRun run(std::string("wait 300\nclick Pirun.Start\nclick Pirun.Settei\nwait 2000\n"
                               "state open\nclick ") +
                   close + "\nstate closed\nwait 1000\nstate s\n");
    EXPECT_EQ(run.State("open").Num("SampleCount"), 0);
    EXPECT_EQ(run.State("closed").Str("Pirun.Start.Caption"), "ストップ");
    EXPECT_TRUE(run.State("closed").Bool("Pirun.Timer2.Enabled"));
    EXPECT_EQ(run.State("closed").Num("Pirun.Timer2.Interval"), 500);
    EXPECT_EQ(run.State("s").Num("SampleCount"), 2);
  }
}

// While the dialog is open the live reading goes on: the gauge keeps moving.
TEST(SettingsDialogTest, LiveReadingGoesOnWhileOpen) {
  ProgramRun run("wait 300\nclick Pirun.Settei\nwait 60000\nstate s\n", {"--sim=heating"});
  const auto& s = run.State("s");
  EXPECT_TRUE(s.Bool("Fsettei.Visible"));
  EXPECT_GT(s.Num("LevelTemp"), 30);  // the water warmed on the heater
  EXPECT_EQ(s.Str("Pirun.Text1.Text"),
            "   " + std::to_string(static_cast<int>(s.Num("LevelTemp"))));
}

}  // namespace
