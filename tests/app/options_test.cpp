// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/options.h"

#include <gtest/gtest.h>

namespace {

// Checks how command-line words turn into option values, or into an error text, without starting
// the program. The tests pass argument lists, without a program name, through one small helper and
// compare the returned status and options with literal expectations. The accepted spellings, the
// defaults, the refused combinations and the help text are covered, the last read straight from
// the usage function. No state is shared between the tests, so their order does not matter.
app::ParsedOptions Parse(const std::vector<std::string>& args) {
  return app::ParseOptions(args);
}

TEST(OptionsTest, WindowRunWithSimAndPorts) {
  const auto r = Parse({"--sim=heating", "--com2=/dev/ttyUSB0", "--scale=3", "--fullscreen",
                        "--sim-fault=slow=30", "--sim-fault=unplug=5-9"});
  // Stops the test here on a refused command line, printing the parser's error, so the field
  // checks below do not add misleading failures.
  ASSERT_TRUE(r.status.ok()) << r.status.error;
  EXPECT_TRUE(r.options.sim);
  EXPECT_EQ(r.options.scenario, "heating");
  // Port numbers count from 1 and the array from 0, so --com2 fills com[1]; a port not named stays
  // empty.
  EXPECT_EQ(r.options.com[1], "/dev/ttyUSB0");
  EXPECT_EQ(r.options.com[0], "");
  EXPECT_EQ(r.options.scale, 3);
  EXPECT_TRUE(r.options.fullscreen);
  // A repeated --sim-fault adds to the list in the order given. Only the first '=' splits name
  // from value: "--sim-fault=slow=30" yields "slow=30".
  EXPECT_EQ(r.options.faults, (std::vector<std::string>{"slow=30", "unplug=5-9"}));
  EXPECT_FALSE(r.options.headless);
}

TEST(OptionsTest, HeadlessNeedsAScriptBothSpellings) {
  EXPECT_EQ(Parse({"--headless", "--sim", "--script", "a.txt"}).options.script, "a.txt");
  EXPECT_EQ(Parse({"--headless", "--script=b.txt"}).options.script, "b.txt");
  // A bare --sim still leaves a usable scenario name, the default "room".
  EXPECT_EQ(Parse({"--sim"}).options.scenario, "room");
}

// The device and sysfs roots are for tests: they work, and the usage keeps quiet about them.
TEST(OptionsTest, DeviceRootIsAHiddenOption) {
  EXPECT_EQ(Parse({}).options.dev_root, "/dev");
  EXPECT_EQ(Parse({"--dev-root=/tmp/dev"}).options.dev_root, "/tmp/dev");
  EXPECT_EQ(Parse({}).options.sys_root, "/sys");
  EXPECT_EQ(Parse({"--sys-root=/tmp/sys"}).options.sys_root, "/tmp/sys");
  EXPECT_EQ(app::UsageText().find("--sys-root"), std::string::npos);
  EXPECT_EQ(app::UsageText().find("--dev-root"), std::string::npos);
}

TEST(OptionsTest, RunsFolderAndAKeptRun) {
  const auto r = Parse({"--save-dir=/tmp/runs", "--open=/tmp/runs/20261220-091502.csv"});
  ASSERT_TRUE(r.status.ok()) << r.status.error;
  EXPECT_EQ(r.options.save_dir, "/tmp/runs");
  EXPECT_EQ(r.options.open, "/tmp/runs/20261220-091502.csv");
  EXPECT_FALSE(r.options.no_save);
  const auto none = Parse({"--no-save"});
  ASSERT_TRUE(none.status.ok()) << none.status.error;
  EXPECT_TRUE(none.options.no_save);
  // With --no-save the folder stays empty; the table of bad arguments below has the two options
  // refused together.
  EXPECT_EQ(none.options.save_dir, "");
  for (const char* word : {"--save-dir=DIR", "--no-save", "--open=RUN.csv"}) {
    EXPECT_NE(app::UsageText().find(word), std::string::npos) << word;
  }
}

TEST(OptionsTest, BadArgumentsAreNamed) {
  // error_part is a fragment the error must contain, not the whole message. It may name the absent
  // partner rather than the word typed: --headless alone must mention --script.
  struct Case {
    std::vector<std::string> args;
    std::string error_part;
  } cases[] = {
      {{"--frob"}, "--frob"},
      {{"--headless"}, "--script"},
      {{"--script", "x"}, "--headless"},
      {{"--headless", "--script"}, "--script"},
      {{"--scale=0"}, "--scale"},
      {{"--scale=abc"}, "--scale"},
      {{"--com5=/dev/x"}, "--com5"},
      {{"--com1="}, "--com1"},
      {{"--sim="}, "--sim"},
      {{"--dev-root="}, "--dev-root"},
      {{"--save-dir="}, "--save-dir"},
      {{"--open="}, "--open"},
      {{"--no-save", "--save-dir=/tmp/r"}, "--no-save"},
      {{"--real-clock", "--sim"}, "--real-clock"},
      {{"--open"}, "--open"},
      {{"--open=a.csv", "--open=b.csv"}, "--open"},
      {{"a.csv", "b.csv"}, "b.csv"},
      {{"--open=a.csv", "b.csv"}, "--open"},
      // An empty value does not take the next argument for one.
      {{"--sim-fault=", "--save-dir=/tmp/r"}, "--sim-fault"},
      {{"--open=", "--sim"}, "--open"},
      {{"--fullscreen=0"}, "fullscreen"},
  };
  for (const auto& c : cases) {
    const auto r = Parse(c.args);
    EXPECT_NE(r.status.error.find(c.error_part), std::string::npos)
        << c.args[0] << ": " << r.status.error;
    // Whatever the mistake, the message must also point the user to --help.
    EXPECT_NE(r.status.error.find("--help"), std::string::npos) << r.status.error;
  }
  EXPECT_TRUE(Parse({"--help"}).options.help);
  // A help request is still recorded when an unknown option follows it.
  EXPECT_TRUE(Parse({"-h", "--frob"}).options.help);
}

// A value an option needs comes after '=' or as the next argument; an optional one only
// after '=', so a plain argument after --sim is the run file to show.
TEST(OptionsTest, SpellingsOfValuesAndTheRunFile) {
  // The expected scenario is "room" even where sim is false, because the default is set whether or
  // not simulation is asked for. Likewise, giving faults does not switch sim on.
  struct Case {
    std::vector<std::string> args;
    bool sim;
    std::string scenario, open;
    std::vector<std::string> faults;
  } cases[] = {
      {{"--open", "a.csv"}, false, "room", "a.csv", {}},
      {{"--open=a.csv"}, false, "room", "a.csv", {}},
      {{"a.csv"}, false, "room", "a.csv", {}},
      {{"--sim", "run.csv"}, true, "room", "run.csv", {}},
      {{"run.csv", "--sim=ice"}, true, "ice", "run.csv", {}},
      {{"--sim-fault", "silent", "--sim-fault=slow=30", "a.csv"},
       false,
       "room",
       "a.csv",
       {"silent", "slow=30"}},
      {{"--sim", "--", "--odd.csv"}, true, "room", "--odd.csv", {}},
  };
  // In the last case "--" ends the options, so "--odd.csv" is taken as the run file despite its
  // dashes.
  for (const auto& c : cases) {
    const auto r = Parse(c.args);
    ASSERT_TRUE(r.status.ok()) << c.args[0] << ": " << r.status.error;
    EXPECT_EQ(r.options.sim, c.sim) << c.args[0];
    EXPECT_EQ(r.options.scenario, c.scenario) << c.args[0];
    EXPECT_EQ(r.options.open, c.open) << c.args[0];
    EXPECT_EQ(r.options.faults, c.faults) << c.args[0];
  }
}

// The help has a line for each option a user gives, starting with the option as typed.
TEST(OptionsTest, HelpHasALinePerOption) {
  const std::string help = app::UsageText();
  for (const char* option :
       {"-h,--help ", "--sim[=SCENARIO] ", "--sim-fault=F ", "--com1=PATH ", "--com2=PATH ",
        "--com3=PATH ", "--com4=PATH ", "--scale=N ", "--fullscreen ", "--save-dir=DIR ",
        "--no-save ", "--open=RUN.csv ", "--headless ", "--script=FILE ", "RUN.csv "}) {
    size_t lines = 0;
    // The newline and two blanks tie the match to the start of a help line, so a mention inside
    // another option's description is not counted. The blank after each option stops a longer
    // spelling from matching.
    for (size_t at = help.find(std::string("\n  ") + option); at != std::string::npos;
         at = help.find(std::string("\n  ") + option, at + 1)) {
      ++lines;
    }
    // Exactly one: 0 means the option is undocumented, 2 that it is listed twice.
    EXPECT_EQ(lines, 1u) << option << " in\n" << help;
  }
}

}  // namespace
