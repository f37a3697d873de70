// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/show_runs.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "messages/host_messages.h"
#include "records/run_store.h"

// The page's C library declares it nowhere; glibc in <unistd.h> as well.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace app {
namespace {

// Says the same failure twice, in English on standard error and in Japanese through `tell`. It
// returns 1 so that a caller can hand it straight back as the exit code.
int NotShown(const std::string& folder, const std::string& reason, const TellTeacher& tell) {
  const messages::MessageKind& kind = messages::says::kRunsFolderNotShown;
  std::fprintf(stderr, "ondokei: %s\n", messages::FillIn(kind.english, {folder, reason}).c_str());
  tell(messages::FillIn(kind.japanese, {folder, reason}, messages::Language::kJapanese), folder);
  return 1;
}

}  // namespace

int ShowRunsFolder(const Options& options, const TellTeacher& tell) {
  std::filesystem::path folder = options.save_dir;
  if (folder.empty()) {
    const auto found =
        records::DefaultRunsFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!found) {
      // With no folder there is no path to pass on, so `tell` is not called.
      std::fprintf(stderr,
                   "ondokei: there is no runs folder: neither XDG_DATA_HOME nor HOME is set\n");
      return 1;
    }
    folder = *found;
  }
  std::error_code ec;
  // A folder that is already there is no error, so `ec` is set only when it could not be made.
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "ondokei: cannot make the runs folder %s: %s\n", folder.c_str(),
                 ec.message().c_str());
    return 1;
  }
  // argv needs writable char pointers, hence a string of its own and the array for the program's
  // name.
  std::string path = folder.string();
  char program[] = "xdg-open";
  char* argv[] = {program, path.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so the message is made from that and not from
  // errno.
  if (const int error = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ); error != 0) {
    return NotShown(path, "cannot start xdg-open: " + std::generic_category().message(error), tell);
  }
  int status = 0;
  // This waits until xdg-open ends. The tests run left to right: the exit code means something
  // only after a normal exit, so an end by a signal counts as a failure, as does exit code 3.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return NotShown(path, "xdg-open could not show it", tell);
  }
  return 0;
}

}  // namespace app
