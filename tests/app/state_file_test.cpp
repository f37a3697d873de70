// SPDX-License-Identifier: GPL-2.0-or-later
// The real ondokei binary, headless: the state file a script writes holds every key the
// headless run promises and the most recent printed lines, a bad script line or scenario
// file ends the run with a message that names it, a data file that is there but not read
// is named on standard error, and so are the devices found for the ports and the one that
// cannot be used.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sim/pty_server.h"
#include "tests/support/byte_box.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs ondokei in a fresh folder holding `script` and what `prepare` puts there; keeps its
// exit code and its messages. HOME is the folder's "home" and XDG_CONFIG_HOME is unset, so
// no configuration of the machine's user is read; `environment` ("NAME=value ...") adds to
// that.
struct Binary {
  explicit Binary(const std::string& script, const std::string& options = "--sim",
                  const std::function<void(const fs::path&)>& prepare = {},
                  const std::string& environment = "") {
    if (folder.empty()) return;
    std::ofstream(folder / "script.txt", std::ios::binary) << script;
    if (prepare) prepare(folder);
    const std::string command = "cd '" + folder.string() + "' && env -u XDG_CONFIG_HOME HOME='" +
                                (folder / "home").string() + "' " + environment +
                                " '" ONDOKEI_BINARY_DIR "/app/ondokei' --headless " + options +
                                " --script script.txt >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    messages = ReadAll(folder / "err.txt");
  }
  support::TempFolder temp;
  const fs::path folder = temp.path();
  int exit_code = -1;
  std::string messages;
};

// The state file puts one key a line: `  "KEY": VALUE,`.
std::map<std::string, std::string> Keys(const std::string& json) {
  std::map<std::string, std::string> keys;
  std::istringstream lines(json);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t open = line.find('"');
    const size_t sep = line.find("\": ");
    if (open == std::string::npos || sep == std::string::npos || open > 2) continue;
    std::string value = line.substr(sep + 3);
    if (!value.empty() && value.back() == ',') value.pop_back();
    keys[line.substr(open + 1, sep - open - 1)] = value;
  }
  return keys;
}

size_t Elements(const std::string& array) {
  if (array == "[]") return 0;
  size_t depth = 0, count = 1;
  for (const char c : array) {
    if (c == '[') ++depth;
    if (c == ']') --depth;
    if (c == ',' && depth == 1) ++count;
  }
  return count;
}

TEST(StateFileTest, HoldsEveryPromisedKey) {
  Binary run(
      "wait 500\nclick Pirun.Start\nwait 2000\nclick Pirun.Setumei\nstate s.json\n"
      "click MsgBox.OK\n");
  ASSERT_EQ(run.exit_code, 0) << run.messages;
  const std::string json = ReadAll(run.folder / "s.json");
  ASSERT_FALSE(json.empty());
  EXPECT_EQ(json.front(), '{');
  EXPECT_EQ(json[json.find_last_not_of(" \n")], '}');
  const auto keys = Keys(json);

  for (const char* scalar :
       {"ScaleMax",     "ScaleMin",         "SensorKind",  "AutoScale",     "SampleCount",
        "ChartOrigin",  "ShownMax",         "ShownMin",    "ScaleHeight",   "PixelsPerDegree",
        "LevelY",       "LevelTemp",        "PrevPlotX",   "PrevPlotY",     "PrevRunX",
        "PrevRunY",     "PortNumber",       "PortCommand", "PortReply",     "DeviceMissing",
        "ErrorCode",    "RuleCount",        "OndokeiBack", "OndokeiMemori", "OndokeiWaku",
        "OndokeiGlass", "OndokeiGlassWaku", "OndokeiEki",  "OndokeiMozi",   "GrphBack",
        "GrphMemori",   "GrphWaku",         "GrphLine",    "GrphTateMozi",  "GrphYokoMozi",
        "Clock"}) {
    ASSERT_EQ(keys.count(scalar), 1u) << scalar;
    EXPECT_NE(keys.at(scalar).find_first_of("-0123456789"), std::string::npos) << scalar;
  }
  for (const char* table : {"ActiveTable", "LiquidTable", "AirTable"}) {
    ASSERT_EQ(keys.count(table), 1u) << table;
    EXPECT_EQ(Elements(keys.at(table)), 256u) << table;
  }
  ASSERT_EQ(keys.count("RuleTable"), 1u);
  EXPECT_EQ(Elements(keys.at("RuleTable")), 31u);
  EXPECT_EQ(keys.at("RuleTable").substr(0, 11), "[[0,0,0,0],");
  ASSERT_EQ(keys.count("RuleText"), 1u);
  EXPECT_EQ(Elements(keys.at("RuleText")), 31u);
  // The recorded samples only: four in two seconds.
  EXPECT_EQ(keys.at("SampleCount"), "4");
  EXPECT_EQ(Elements(keys.at("TempSeries")), 4u);

  const std::map<std::string, std::string> controls = {
      {"Pirun.Visible", "true"},
      {"Fsettei.Visible", "false"},
      {"Pirun.Start.Caption", "\"ストップ\""},
      {"Pirun.Timer1.Enabled", "true"},
      {"Pirun.Timer1.Interval", "200"},
      {"Pirun.Timer2.Enabled", "true"},  // the measurement goes on behind the box
      {"Pirun.Timer3.Interval", "0"},
      {"Pirun.Text2.BackColor", "11"},
      {"Pirun.Text2.Visible", "false"},
      {"Pirun.Label1(0).Caption", "\"℃\""},
      {"Pirun.Label2.ForeColor", "0"},
      {"Pirun.Label4.Caption", "\"℃\""},
      {"Pirun.Setumei.Enabled", "true"},
      {"Fsettei.Check1.Value", "0"},
      {"Fsettei.Option3(0).Value", "-1"},
      {"Fsettei.Option3(1).Value", "0"},
      {"Fsettei.Text1.Text", "\"Text1\""},
      {"Fsettei.Owaru.Caption", "\"せっていをおわる\""},
      {"Fsettei.Frame2.Enabled", "false"},
      {"MsgBox.Visible", "true"},
      {"MsgBox.Title", "\"プログラムのせつめい\""},
      {"InputBox.Visible", "false"},
      {"InputBox.Prompt", "\"\""},
      {"InputBox.Title", "\"\""},
      {"Running", "true"},
  };
  for (const auto& [key, value] : controls) {
    ASSERT_EQ(keys.count(key), 1u) << key;
    EXPECT_EQ(keys.at(key), value) << key;
  }
  EXPECT_EQ(keys.at("MsgBox.Text").rfind("\"せってい：", 0), 0u);
  EXPECT_NE(keys.at("MsgBox.Text").find("\\r"), std::string::npos);
  // Every control of both forms is there.
  for (const char* control :
       {"Pirun.Label5.", "Pirun.Text1.", "Pirun.Label6.", "Pirun.Label3.", "Pirun.Settei.",
        "Pirun.DataReset.", "Pirun.Owari.", "Fsettei.FCancel.", "Fsettei.Frame1.",
        "Fsettei.Label1.", "Fsettei.Label2.", "Fsettei.Label3.", "Fsettei.Label4.",
        "Fsettei.Text2."}) {
    EXPECT_NE(json.find(std::string("\"") + control), std::string::npos) << control;
  }
  ASSERT_EQ(keys.count("PrintedLines"), 1u);
  EXPECT_NE(keys.at("PrintedLines").find("\"設定終了\""), std::string::npos);
  ASSERT_EQ(keys.count("PrintedLinesDropped"), 1u);
  EXPECT_EQ(keys.at("PrintedLinesDropped"), "0");
  EXPECT_GE(std::stod(keys.at("Clock")), 2500);
}

// A settings file of 1200 rules prints 1203 lines: the state file holds the last 1000 in
// order and counts the 203 before them.
TEST(StateFileTest, PrintedLinesAreTheMostRecentOnesWithACountOfTheRest) {
  std::string settings;
  std::vector<std::string> printed = {"基本数値設定中", "Ondo.txt 読み込み中"};
  for (int i = 0; i < 1200; ++i) {
    settings += "U" + std::to_string(i % 300) + "\r\nwarm\r\n";
    printed.push_back(std::to_string(i % 300 * 100));
  }
  printed.push_back("設定終了");
  Binary run("state s.json\n", "--sim", [&](const fs::path& folder) {
    std::ofstream(folder / "ONDO.TXT", std::ios::binary) << settings;
  });
  ASSERT_EQ(run.exit_code, 0) << run.messages;
  const auto keys = Keys(ReadAll(run.folder / "s.json"));
  std::string kept = "[";
  for (size_t i = printed.size() - 1000; i < printed.size(); ++i) {
    kept += (kept.size() > 1 ? ", \"" : "\"") + printed[i] + "\"";
  }
  kept += "]";
  ASSERT_EQ(keys.count("PrintedLines"), 1u);
  EXPECT_EQ(keys.at("PrintedLines"), kept);
  EXPECT_EQ(keys.at("PrintedLinesDropped"), "203");
  EXPECT_EQ(keys.at("RuleCount"), "30");
}

// A folder, a FIFO and a device in place of the three data files: each is named on standard
// error with what the program does instead, the run starts as without them and prints
// only the settings lines, and the FIFO holds nothing up.
TEST(StateFileTest, DataFilesThatAreNotReadAreNamedOnStandardError) {
  Binary run("state s.json\n", "--sim", [](const fs::path& folder) {
    fs::create_directory(folder / "ONDO.TXT");
    ASSERT_EQ(::mkfifo((folder / "ekion.csv").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder / "KION.CSV");
  });
  ASSERT_EQ(run.exit_code, 0) << run.messages;
  EXPECT_NE(run.messages.find("ondokei: ./ONDO.TXT: not a regular file, using the defaults\n"),
            std::string::npos)
      << run.messages;
  EXPECT_NE(
      run.messages.find("ondokei: ./ekion.csv: not a regular file, using the built-in table\n"),
      std::string::npos)
      << run.messages;
  EXPECT_NE(
      run.messages.find("ondokei: ./KION.CSV: not a regular file, using the built-in table\n"),
      std::string::npos)
      << run.messages;
  const auto keys = Keys(ReadAll(run.folder / "s.json"));
  EXPECT_EQ(keys.at("PrintedLines"), "[\"基本数値設定中\", \"設定終了\"]");
  EXPECT_EQ(keys.at("SensorKind"), "-1");
  EXPECT_EQ(keys.at("OndokeiBack"), "6");
}

// The data files come from the current folder, else from ~/.config/ondokei, or from
// $XDG_CONFIG_HOME/ondokei when that is set, each file on its own; standard error says
// which was read from where. A UTF-8 settings file with LF line ends reads fully.
TEST(StateFileTest, DataFilesFromTheCurrentFolderAndTheConfigurationFolder) {
  // The lines of standard error that name a data file read, in order.
  const auto DataFileLines = [](const std::string& messages) {
    std::istringstream lines(messages);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
      if (line.find(" from ") != std::string::npos) kept += line + "\n";
    }
    return kept;
  };
  const auto write = [](const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  };
  const auto prepare = [&](const fs::path& folder) {
    write(folder / "home/.config/ondokei/ONDO.TXT",
          "' 設定\nKion=0\nZidou=0\nMax=40\nMin=0\nPort=3\nU20\nあたたかい\n");
    write(folder / "home/.config/ondokei/EKION.CSV", "t\r\n9,9\r\n");
    write(folder / "EKION.CSV", "t\r\n5,6,7\r\n");
    write(folder / "xdg/ondokei/Ondo.txt", "Port=2\r\nZidou=0\r\nMax=80\r\n");
    write(folder / "xdg/ondokei/KION.CSV", "t\n1\n2\n");
  };
  {
    SCOPED_TRACE("XDG_CONFIG_HOME unset");
    Binary run("state s.json\n", "--sim", prepare);
    ASSERT_EQ(run.exit_code, 0) << run.messages;
    const std::string config = (run.folder / "home/.config/ondokei").string();
    EXPECT_EQ(DataFileLines(run.messages), "ondokei: settings from " + config +
                                               "/ONDO.TXT (UTF-8, LF line ends)\n"
                                               "ondokei: liquid sensor table from ./EKION.CSV\n");
    const auto keys = Keys(ReadAll(run.folder / "s.json"));
    EXPECT_EQ(keys.at("ScaleMax"), "40");
    EXPECT_EQ(keys.at("ScaleMin"), "0");
    EXPECT_EQ(keys.at("PortNumber"), "3");
    EXPECT_EQ(keys.at("RuleCount"), "1");
    EXPECT_EQ(keys.at("RuleText").rfind("[\"\", \"あたたかい\", \"\"", 0), 0u)
        << keys.at("RuleText");
    EXPECT_EQ(keys.at("LiquidTable").substr(0, 6), "[5,6,7");
    EXPECT_EQ(keys.at("ActiveTable"), keys.at("LiquidTable"));  // Kion=0 from the file
  }
  {
    SCOPED_TRACE("XDG_CONFIG_HOME set");
    Binary run("state s.json\n", "--sim", prepare, "XDG_CONFIG_HOME=\"$PWD/xdg\"");
    ASSERT_EQ(run.exit_code, 0) << run.messages;
    const std::string config = (run.folder / "xdg/ondokei").string();
    EXPECT_EQ(DataFileLines(run.messages), "ondokei: settings from " + config +
                                               "/Ondo.txt\n"
                                               "ondokei: liquid sensor table from ./EKION.CSV\n"
                                               "ondokei: air sensor table from " +
                                               config + "/KION.CSV (LF line ends)\n");
    const auto keys = Keys(ReadAll(run.folder / "s.json"));
    EXPECT_EQ(keys.at("ScaleMax"), "80");
    EXPECT_EQ(keys.at("PortNumber"), "2");
    EXPECT_EQ(keys.at("AirTable").substr(0, 5), "[1,2,");
  }
}

TEST(StateFileTest, BadScriptLinesEndTheRunNamingTheLine) {
  struct Case {
    const char* script;
    const char* named;
  };
  const Case cases[] = {
      {"wait 100\nclick Pirun.Nothing\nstate after.json\n", "line 2"},
      {"wait 100\n# fine\njump 3\nstate after.json\n", "line 3"},
      {"wait 100\nclick MsgBox.OK\nstate after.json\n", "line 2"},
      {"wait ten\nstate after.json\n", "line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Binary run(c.script);
    EXPECT_NE(run.exit_code, 0);
    EXPECT_NE(run.messages.find(c.named), std::string::npos) << run.messages;
    EXPECT_FALSE(fs::exists(run.folder / "after.json"));
  }
}

// A scenario file of random bytes is refused before the run, naming the file's lines.
TEST(StateFileTest, GarbageScenarioFileIsRefused) {
  support::TempFolder temp;
  const fs::path garbage = temp.path() / "garbage.bin";
  std::mt19937 random(7);
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>(random());
  std::ofstream(garbage, std::ios::binary) << bytes;
  Binary run("wait 1000\nstate after.json\n", "--sim=" + garbage.string());
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.messages.find(garbage.string() + ":"), std::string::npos) << run.messages;
  EXPECT_FALSE(fs::exists(run.folder / "after.json"));
}

// Without --comN the ports are the tty devices found under the device root, USB adapters
// first (a by-id link to a plain file is none); standard error lists them, then names the
// port of Port=2 that cannot be used, and the input box leads to COM1.
TEST(StateFileTest, PortsAreTheDevicesFoundAndListedOnStandardError) {
  const sim::PseudoTerminal adapter = support::MakePseudoTerminal();
  ASSERT_TRUE(adapter.master.Valid());
  const std::string ftdi = "usb-FTDI_FT232R_USB_UART_A1-if00-port0";
  const std::string prolific = "usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0";
  Binary run("state asked.json\ntype 1\nclick InputBox.OK\nwait 300\nstate s.json\n",
             "--dev-root=dev --sys-root=sys", [&](const fs::path& folder) {
               const fs::path by_id = folder / "dev" / "serial" / "by-id";
               fs::create_directories(by_id);
               fs::create_symlink(adapter.path, by_id / ftdi);
               struct stat st {};
               ASSERT_EQ(::stat(adapter.path.c_str(), &st), 0);
               const fs::path tty = folder / "sys" / "class" / "tty" / "ttyUSB0";
               fs::create_directories(tty);
               std::ofstream(tty / "dev") << major(st.st_rdev) << ":" << minor(st.st_rdev) << "\n";
               std::ofstream(folder / "dev" / "ttyUSB1") << "";  // no terminal at all
               fs::create_symlink("../../ttyUSB1", by_id / prolific);
               for (const char* name : {"ttyS0", "ttyS1", "ttyS2", "ttyS3"}) {
                 std::ofstream(folder / "dev" / name) << "";  // no UART behind them
               }
               std::ofstream(folder / "ONDO.TXT", std::ios::binary) << "Port=2\r\n";
             });
  EXPECT_EQ(run.exit_code, 0) << run.messages;
  EXPECT_EQ(run.messages, "ondokei: COM1 = dev/serial/by-id/" + ftdi + "\n" +
                              "ondokei: COM2 = dev/ttyS1 (default)\n"
                              "ondokei: COM3 = dev/ttyS2 (default)\n"
                              "ondokei: COM4 = dev/ttyS3 (default)\n"
                              "ondokei: settings from ./ONDO.TXT\n"
                              "ondokei: COM2 (dev/ttyS1) cannot be used: it is no serial device\n" +
                              "ondokei: nothing answers on dev/serial/by-id/" + ftdi +
                              ": is the box switched on and plugged into this port?\n");
  EXPECT_EQ(Keys(ReadAll(run.folder / "asked.json"))["InputBox.Visible"], "true");
  const std::map<std::string, std::string> s = Keys(ReadAll(run.folder / "s.json"));
  EXPECT_EQ(s.at("InputBox.Visible"), "false");
  EXPECT_EQ(s.at("PortNumber"), "1");
}

}  // namespace
