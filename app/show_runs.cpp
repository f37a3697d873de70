// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/show_runs.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "records/run_store.h"

// The page's C library declares it nowhere; glibc in <unistd.h> as well.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace app {

// Settles on a folder, `save_dir` before the default, creates it, then runs xdg-open on it and
// waits for the exit status. Each step that fails prints one message and returns 1.
int ShowRunsFolder(const Options& options) {
  std::filesystem::path folder = options.save_dir;
  if (folder.empty()) {
    const auto found =
        records::DefaultRunsFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!found) {
      std::fprintf(stderr,
                   "ondokei: there is no runs folder: neither XDG_DATA_HOME nor HOME is set\n");
      return 1;
    }
    folder = *found;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Tests `ec`, not the return value, which is also false when the folder already exists.
  if (ec) {
    std::fprintf(stderr, "ondokei: cannot make the runs folder %s: %s\n", folder.c_str(),
                 ec.message().c_str());
    return 1;
  }
  std::string path = folder.string();
  // argv takes pointers to non-const char, hence the array and path.data().
  char program[] = "xdg-open";
  char* argv[] = {program, path.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp searches PATH and returns the error number itself instead of setting errno.
  if (const int error = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ); error != 0) {
    std::fprintf(stderr, "ondokei: cannot start xdg-open for %s: %s\n", path.c_str(),
                 std::generic_category().message(error).c_str());
    return 1;
  }
  int status = 0;
  // WEXITSTATUS means something only after WIFEXITED; death by a signal counts as failure too.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "ondokei: xdg-open could not show %s\n", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace app
