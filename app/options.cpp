#include "app/options.h"

#include <charconv>

namespace app {
namespace {

bool StartsWith(const std::string& s, std::string_view prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

bool ParseInt(std::string_view text, int& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions result;
  Options& o = result.options;
  auto fail = [&](std::string message) {
    result.status = platform::Status::Failure(std::move(message));
    return result;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--sim") {
      o.sim = true;
    } else if (StartsWith(a, "--sim=")) {
      o.sim = true;
      o.scenario = a.substr(6);
      if (o.scenario.empty()) return fail("--sim= needs a scenario name or file");
    } else if (StartsWith(a, "--sim-fault=")) {
      o.faults.push_back(a.substr(12));
      if (o.faults.back().empty()) return fail("--sim-fault= needs a fault");
    } else if (a.size() > 6 && StartsWith(a, "--com") && a[5] >= '1' && a[5] <= '4' &&
               a[6] == '=') {
      o.com[a[5] - '1'] = a.substr(7);
      if (o.com[a[5] - '1'].empty()) return fail(a.substr(0, 7) + " needs a device path");
    } else if (StartsWith(a, "--dev-root=")) {
      // For tests: a device tree of their own in place of /dev. Not in the usage.
      o.dev_root = a.substr(11);
      if (o.dev_root.empty()) return fail("--dev-root= needs a folder");
    } else if (StartsWith(a, "--scale=")) {
      if (!ParseInt(std::string_view(a).substr(8), o.scale) || o.scale < 1 || o.scale > 16) {
        return fail("--scale needs a whole number from 1 to 16");
      }
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (StartsWith(a, "--save-dir=")) {
      o.save_dir = a.substr(11);
      if (o.save_dir.empty()) return fail("--save-dir= needs a folder");
    } else if (a == "--no-save") {
      o.no_save = true;
    } else if (StartsWith(a, "--open=")) {
      o.open = a.substr(7);
      if (o.open.empty()) return fail("--open= needs a run's file");
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--script" || StartsWith(a, "--script=")) {
      if (a == "--script") {
        if (i + 1 >= args.size()) return fail("--script needs a file");
        o.script = args[++i];
      } else {
        o.script = a.substr(9);
      }
      if (o.script.empty()) return fail("--script needs a file");
    } else {
      return fail("unknown option: " + a);
    }
  }
  if (o.help) return result;
  if (o.headless && o.script.empty()) return fail("--headless needs --script FILE");
  if (!o.headless && !o.script.empty()) return fail("--script works only with --headless");
  if (o.no_save && !o.save_dir.empty()) return fail("--save-dir and --no-save exclude each other");
  return result;
}

std::string UsageText() {
  return "usage: ondokei [--sim[=SCENARIO]] [--sim-fault=F] [--com1=PATH .. --com4=PATH]\n"
         "               [--scale=N] [--fullscreen] [--save-dir=DIR | --no-save]\n"
         "               [--open=RUN.csv]\n"
         "       ondokei --headless [--sim[=SCENARIO]] [--sim-fault=F] [--comN=PATH]\n"
         "               [--save-dir=DIR] [--open=RUN.csv] --script FILE\n"
         "\n"
         "  --sim[=SCENARIO]   the simulated interface box on every port that no --comN names;\n"
         "                     SCENARIO is room (the default), heating, cooling, ice,\n"
         "                     or a file of 'seconds byte' lines\n"
         "  --sim-fault=F      silent, wrong-id, slow=MS or unplug=S1-S2\n"
         "  --comN=PATH        the device for COMN; without it COM1..COM4 are the serial\n"
         "                     devices found, USB adapters first (standard error lists them)\n"
         "  --scale=N          window scale factor (default: the largest that fits)\n"
         "  --fullscreen       start in full screen (F11 switches)\n"
         "  --save-dir=DIR     keep every run in DIR (default $XDG_DATA_HOME/ondokei/runs,\n"
         "                     that is ~/.local/share/ondokei/runs; headless: none)\n"
         "  --no-save          keep no run\n"
         "  --open=RUN.csv     show a kept run, stopped; Start goes on with it in a new file\n"
         "  --headless         no window: run a script on a virtual clock\n"
         "  --script FILE      the headless script\n"
         "\n"
         "Keys in the window: F11 full screen, F12 screenshot, Tab/Shift+Tab move the focus,\n"
         "Enter or Space press a button, Alt+letter an access key. A run's file dropped onto\n"
         "the window while stopped is shown as --open shows it.\n"
         "Settings are read from ONDO.TXT, EKION.CSV and KION.CSV in the current folder, or\n"
         "else in $XDG_CONFIG_HOME/ondokei (~/.config/ondokei).\n";
}

}  // namespace app
