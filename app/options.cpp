// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>

namespace app {
namespace {

constexpr const char* kSeeHelp = " (ondokei --help lists the options)";
constexpr const char* kForTests = "for tests";  // the group the help leaves out

// The help's option column shows each option as it is typed: "--save-dir=DIR",
// "--sim[=SCENARIO]", "--fullscreen"; the usage lines are the program's own.
class HelpFormat : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App*, std::string) const override {
    return "usage: ondokei [OPTION...] [RUN.csv]\n"
           "       ondokei --headless --script=FILE [OPTION...] [RUN.csv]\n";
  }
  std::string make_option_name(const CLI::Option* opt, bool positional) const override {
    if (positional) return opt->get_name(true, false);
    std::string names = opt->get_name(false, true);
    names.erase(std::find(names.begin(), names.end(), '{'), names.end());  // a flag's default
    return names;
  }
  std::string make_option_opts(const CLI::Option* opt) const override {
    return opt->get_option_text();
  }
  std::string make_group(std::string group, bool positional,
                         std::vector<const CLI::Option*> opts) const override {
    if (group == kForTests) return "";
    return CLI::Formatter::make_group(std::move(group), positional, std::move(opts));
  }
};

// Refuses an empty value given as an argument of its own (--open ""), naming what the
// option wants.
CLI::Validator Needs(const std::string& what) {
  return CLI::Validator(
      [what](const std::string& value) { return value.empty() ? "needs " + what : ""; }, "");
}

// The parser over `o`; a run file given as a plain argument lands in `run_file`.
// Options in the group kForTests stay out of the help. A flag takes no value ("--headless=0"
// is refused); --sim takes one only after '=', so "--sim run.csv" is the room and a run file.
std::unique_ptr<CLI::App> Parser(Options& o, std::string& run_file, std::string& share) {
  auto app = std::make_unique<CLI::App>("", "ondokei");
  app->formatter(std::make_shared<HelpFormat>());
  app->get_formatter()->column_width(20);
  app->set_help_flag("-h,--help", "this list");
  app->add_flag("--sim{room}", o.scenario, "the simulated box on each port no --comN names")
      ->option_text("[=SCENARIO]")
      ->check(Needs("a scenario name or file"));
  app->add_option("--sim-fault", o.faults, "a fault of the simulated box (again for more)")
      ->option_text("=F")
      ->allow_extra_args(false)
      ->check(Needs("a fault"));
  for (int n = 0; n < 4; ++n) {
    const std::string port = std::to_string(n + 1);
    app->add_option("--com" + port, o.com[n], "the device for COM" + port)
        ->option_text("=PATH")
        ->check(Needs("a device path"));
  }
  app->add_option("--dev-root", o.dev_root)->group(kForTests)->check(Needs("a folder"));
  app->add_option("--sys-root", o.sys_root)->group(kForTests)->check(Needs("a folder"));
  app->add_option("--scale", o.scale,
                  "window scale factor (default: the largest 16:10 size within 90 % of the "
                  "screen)")
      ->option_text("=N")
      ->check(CLI::Range(1, 16).description(""));
  app->add_flag("--fullscreen", o.fullscreen, "start in full screen (F11 switches)")
      ->disable_flag_override();
  app->add_option("--save-dir", o.save_dir, "keep every run in DIR")
      ->option_text("=DIR")
      ->check(Needs("a folder"));
  app->add_flag("--no-save", o.no_save, "keep no run")->disable_flag_override();
  app->add_option("--open", o.open, "show a kept run, stopped; Start goes on in a new file")
      ->option_text("=RUN.csv")
      ->check(Needs("a run's file"));
  app->add_flag("--show-runs", o.show_runs, "open the runs folder in the file manager, and end")
      ->disable_flag_override();
  app->add_flag("--headless", o.headless, "no window: run a script on a virtual clock")
      ->disable_flag_override();
  app->add_flag("--real-clock", o.real_clock,
                "the headless run on the real clock: wait MS takes MS ms")
      ->disable_flag_override();
  app->add_option("--script", o.script, "the headless script")
      ->option_text("=FILE")
      ->check(Needs("a file"));
  app->add_flag("--share{:8765}", share, "share the screen with the class (F9 switches)")
      ->option_text("[=ADDRESS:PORT]")
      ->check(Needs("ADDRESS:PORT"));
  app->add_option("RUN.csv", run_file, "as --open=RUN.csv")->check(Needs("a run's file"));
  app->footer(
      "SCENARIO is room (the default), heating, cooling, ice, or a file of 'seconds byte'\n"
      "lines. F is silent, wrong-id, slow=MS or unplug=S1-S2. Without --comN, COM1..COM4\n"
      "are the serial devices found, USB adapters first (standard error lists them).\n"
      "Runs are kept in $XDG_DATA_HOME/ondokei/runs (~/.local/share/ondokei/runs), in\n"
      "a headless run only with --save-dir.\n"
      "\n"
      "--share serves a read-only view of the screen on the school network, at every\n"
      "address of this computer (standard error lists them), port 8765 unless given.\n"
      "\n"
      "Keys in the window: F9 share (again: stop), F11 full screen, F12 screenshot,\n"
      "Tab/Shift+Tab move the focus, Enter or Space press a button, Alt+letter an access\n"
      "key. A run's file dropped onto the window while stopped is shown as --open shows it.\n"
      "Settings are read from ONDO.TXT, EKION.CSV and KION.CSV in the current folder, or\n"
      "else in $XDG_CONFIG_HOME/ondokei (~/.config/ondokei).");
  return app;
}

// "ADDRESS:PORT" of --share: a port of 0..65535 after the last ':', the address before it
// (empty for every interface; the share checks it when it starts).
bool ParseShareAt(const std::string& text, std::string& address, int& port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon + 1 == text.size() || colon + 6 < text.size()) {
    return false;
  }
  port = 0;
  for (char c : text.substr(colon + 1)) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + (c - '0');
  }
  address = text.substr(0, colon);
  return port <= 65535;
}

// CLI11 reports a missing value as "--open: 1 required RUN.csv missing"; said plainly.
std::string Message(const CLI::Error& e) {
  std::string text = e.what();
  const std::string required = ": 1 required";
  if (const size_t at = text.find(required); at != std::string::npos) {
    text = text.substr(0, at) + " needs a value";
  }
  return text;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions result;
  Options& o = result.options;
  auto fail = [&](std::string message) {
    result.status = platform::Status::Failure(std::move(message) + kSeeHelp);
    return result;
  };
  // CLI11 reads "--open=" as a bare --open, which would take the next argument for its
  // value, and "--sim=" as a bare --sim.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg.size() > 3 && arg.starts_with("--") && arg.find('=') == arg.size() - 1) {
      return fail(arg + " needs a value");
    }
  }
  std::string run_file;
  std::string share;
  std::unique_ptr<CLI::App> app;
  // CLI11 reports through exceptions; none leaves here.
  try {
    app = Parser(o, run_file, share);
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them so
    app->parse(reversed);
  } catch (const CLI::CallForHelp&) {
    o.help = true;
    return result;
  } catch (const CLI::Error& e) {
    return fail(Message(e));
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  o.sim = app->count("--sim") > 0;
  o.share = app->count("--share") > 0;
  if (o.share && !ParseShareAt(share, o.share_address, o.share_port)) {
    return fail("--share=" + share + ": give ADDRESS:PORT, as --share=192.168.1.23:8765");
  }
  if (!run_file.empty()) {
    if (!o.open.empty()) return fail("a run file and --open name two runs; give one");
    o.open = run_file;
  }
  if (o.headless && o.script.empty()) return fail("--headless needs --script=FILE");
  if (!o.headless && !o.script.empty()) return fail("--script works only with --headless");
  if (!o.headless && o.real_clock) return fail("--real-clock works only with --headless");
  if (o.no_save && !o.save_dir.empty()) return fail("--save-dir and --no-save exclude each other");
  return result;
}

std::string UsageText() {
  Options o;
  std::string run_file, share;
  try {
    std::string help = Parser(o, run_file, share)->help();
    // CLI11 puts two empty lines before the footer; one is enough.
    if (const size_t at = help.find("\n\n\n"); at != std::string::npos) help.erase(at, 1);
    return help;
  } catch (const std::exception& e) {
    return std::string("ondokei: ") + e.what() + "\n";
  }
}

}  // namespace app
