// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/as_ordinary_user.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace support {

// Runs `run` as a user without root's powers, which opens any device whatever its mode or
// lock: as it is, when the tests run as such a user; under root, in a child process that
// has become the user nobody. Returns the lines `run` gave, or nothing with `skipped` set
// when root could not give up its powers.
std::vector<std::string> AsOrdinaryUser(const std::function<std::vector<std::string>()>& run,
                                        bool& skipped) {
  skipped = false;
  if (::geteuid() != 0) return run();
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(77);
    std::string text;
    for (const std::string& line : run()) text += line + "\n";
    const bool written =
        ::write(pipe_fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    ADD_FAILURE() << "the child process failed";
    return {};
  }
  if (WEXITSTATUS(status) == 77) {
    skipped = true;
    return {};
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

}  // namespace support
