// SPDX-License-Identifier: GPL-2.0-or-later
#include "sim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

#include "sim/box_engine.h"

namespace sim {
namespace {

// Serves a simulated box on a pseudo-terminal from one thread. Start makes the wake-up pipe and
// the first terminal, then launches Serve, which does the plugging and pulling until the
// destructor has joined it. Other threads reach it through Run: they put a command in command_
// under mutex_, write a byte to the pipe and wait on done_ until Serve empties the slot. Inside
// Serve, bytes read from the master go through BoxEngine, and the answers queue with a due time
// until they are written back.
platform::Status Failed(const char* what, int error_number = errno) {
  return platform::Status::Failure(std::string(what) + ": " + std::strerror(error_number),
                                   error_number);
}

struct Pending {
  platform::Nanos due;
  uint8_t byte;
};

}  // namespace

PtyServer::PtyServer(Scenario scenario, const Faults& faults, std::string link_path)
    : scenario_(std::move(scenario)), faults_(faults), link_path_(std::move(link_path)) {}

platform::Result<std::unique_ptr<PtyServer>> PtyServer::Start(Scenario scenario,
                                                              const Faults& faults,
                                                              std::string link_path) {
  std::unique_ptr<PtyServer> server(
      new PtyServer(std::move(scenario), faults, std::move(link_path)));
  // Neither end blocks: a full pipe cannot hold up Run, and the draining loop in Serve ends once
  // the pipe is empty.
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return Failed("pipe2");
  server->wake_read_.Reset(wake[0]);
  server->wake_write_.Reset(wake[1]);
  // Plugged before the thread starts, so a failure goes back to the caller and DevicePath has its
  // answer as soon as Start returns.
  if (platform::Status plugged = server->Plug(); !plugged.ok()) return plugged;
  server->thread_ = std::thread([s = server.get()] { s->Serve(); });
  return server;
}

PtyServer::~PtyServer() {
  // No thread exists if Start failed early. Otherwise it must end before Pull, since pty_ is the
  // thread's while it runs.
  if (thread_.joinable()) {
    (void)Run(Command::kStop);
    thread_.join();
  }
  Pull();
}

platform::Result<PseudoTerminal> PseudoTerminal::Make() {
  platform::UniqueFd master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master.Valid()) return Failed("posix_openpt");
  if (grantpt(master.Get()) != 0) return Failed("grantpt");
  if (unlockpt(master.Get()) != 0) return Failed("unlockpt");
  char name[128];
  // ptsname_r returns its error number, so that is passed on rather than errno.
  if (const int e = ptsname_r(master.Get(), name, sizeof name); e != 0) {
    return Failed("ptsname_r", e);
  }
  const int flags = fcntl(master.Get(), F_GETFL);
  if (flags < 0 || fcntl(master.Get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    return Failed("fcntl");
  }
  // Holding the slave open here keeps the master from reporting a hang-up when the program closes
  // its end.
  platform::UniqueFd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (!slave.Valid()) return Failed(name);
  // Raw from the start, so that nothing is echoed or translated before the program opens it.
  if (const int e = platform::SetRawSerialMode(slave.Get()); e != 0) {
    return Failed("tcsetattr", e);
  }
  PseudoTerminal pty;
  pty.master = std::move(master);
  pty.slave = std::move(slave);
  pty.path = name;
  return pty;
}

platform::Status PtyServer::Plug() {
  platform::Result<PseudoTerminal> pty = PseudoTerminal::Make();
  if (!pty.ok()) return pty.status();
  if (!link_path_.empty()) {
    // Replace the link in one step, so that the program never sees a half-made one.
    const std::string temporary = link_path_ + ".new";
    (void)::unlink(temporary.c_str());
    if (::symlink(pty->path.c_str(), temporary.c_str()) != 0) return Failed("symlink");
    if (::rename(temporary.c_str(), link_path_.c_str()) != 0) {
      // Built before the unlink, which could overwrite errno.
      platform::Status failed = Failed("rename");
      (void)::unlink(temporary.c_str());
      return failed;
    }
  }
  // Replaced only when the steps that can fail are past, so a failed Plug leaves pty_ as it was.
  pty_ = std::move(*pty);
  std::lock_guard lock(mutex_);
  slave_path_ = pty_.path;
  return platform::Status::Ok();
}

void PtyServer::Pull() {
  if (!link_path_.empty()) (void)::unlink(link_path_.c_str());
  pty_ = PseudoTerminal{};
  std::lock_guard lock(mutex_);
  slave_path_.clear();
}

// The link keeps its path across a replug, while the slave's own path may change.
std::string PtyServer::DevicePath() const {
  if (!link_path_.empty()) return link_path_;
  return SlavePath();
}

std::string PtyServer::SlavePath() const {
  std::lock_guard lock(mutex_);
  return slave_path_;
}

void PtyServer::Unplug() {
  (void)Run(Command::kUnplug);
}

platform::Status PtyServer::Replug() {
  return Run(Command::kReplug);
}

// Blocks until Serve has carried out the command, so it must not be called on the server thread.
// The slot holds one command; the first wait lets an earlier caller's finish.
platform::Status PtyServer::Run(Command command) {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return command_ == Command::kNone; });
  command_ = command;
  const char wake = 1;
  // A full pipe (EAGAIN) means a wake-up is already pending.
  if (::write(wake_write_.Get(), &wake, 1) < 0 && errno != EAGAIN) {
    command_ = Command::kNone;
    return Failed("write");
  }
  done_.wait(lock, [this] { return command_ == Command::kNone; });
  return command_status_;
}

void PtyServer::Serve() {
  platform::SteadyClock clock;
  // Scenario and fault times count from here and run on through an unplug.
  const platform::Nanos start = clock.Now();
  auto seconds = [&] { return static_cast<double>(clock.Now() - start) / 1e9; };
  auto at_second = [&](double s) { return start + static_cast<platform::Nanos>(s * 1e9); };
  BoxEngine engine(scenario_, faults_);
  std::deque<Pending> answers;
  bool fault_pulled = false;
  bool fault_replugged = false;

  for (;;) {
    // A command from another thread.
    {
      std::unique_lock lock(mutex_);
      if (command_ != Command::kNone) {
        const Command command = command_;
        // Plug and Pull lock mutex_ themselves, so it has to be free here.
        lock.unlock();
        platform::Status status;
        // Answers still queued belong to the connection that is gone and must not turn up after a
        // replug.
        if (command == Command::kUnplug) Pull(), answers.clear();
        if (command == Command::kReplug) status = Plug();
        lock.lock();
        command_status_ = std::move(status);
        command_ = Command::kNone;
        done_.notify_all();
        // Left only after the slot is emptied and notified, or the destructor would wait in Run
        // for ever.
        if (command == Command::kStop) return;
      }
    }

    // The unplug fault, on schedule.
    if (faults_.unplug && !fault_pulled && seconds() >= faults_.unplug_from) {
      Pull(), answers.clear();
      fault_pulled = true;
    }
    if (faults_.unplug && fault_pulled && !fault_replugged && seconds() >= faults_.unplug_to) {
      fault_replugged = Plug().ok();  // on failure, try again on the next pass
    }

    // Answers that are due.
    while (pty_.master.Valid() && !answers.empty() && answers.front().due <= clock.Now()) {
      const ssize_t n = ::write(pty_.master.Get(), &answers.front().byte, 1);
      if (n == 1) {
        answers.pop_front();
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // the queue is full (EAGAIN): try again after the next wake-up
      }
    }

    // Sleep until a byte comes, a command, the next answer or the next fault time.
    platform::Nanos wake_at = clock.Now() + 1000 * platform::kNanosPerMilli;
    // The wait of at most 1000 ms shrinks to the nearest event: an answer due in 40 ms makes it
    // 40.
    if (!answers.empty()) wake_at = std::min(wake_at, answers.front().due);
    if (faults_.unplug && !fault_pulled)
      wake_at = std::min(wake_at, at_second(faults_.unplug_from));
    if (faults_.unplug && fault_pulled && !fault_replugged) {
      // Before its time the replug waits for it; a replug that failed is retried in 100 ms.
      const platform::Nanos replug_at = at_second(faults_.unplug_to);
      wake_at =
          std::min(wake_at, clock.Now() < replug_at ? replug_at
                                                    : clock.Now() + 100 * platform::kNanosPerMilli);
    }
    pollfd fds[2] = {{wake_read_.Get(), POLLIN, 0}, {pty_.master.Get(), POLLIN, 0}};
    if (!answers.empty() && answers.front().due <= clock.Now()) fds[1].events |= POLLOUT;
    // After a Pull there is no master to watch, so only the pipe is polled.
    const nfds_t count = pty_.master.Valid() ? 2 : 1;
    // The clock may have passed wake_at by now, and ppoll refuses a negative timeout.
    const platform::Nanos wait = std::max<platform::Nanos>(wake_at - clock.Now(), 0);
    const timespec ts{static_cast<time_t>(wait / 1'000'000'000),
                      static_cast<long>(wait % 1'000'000'000)};
    if (ppoll(fds, count, &ts, nullptr) < 0 && errno != EINTR) {
      // Nothing here can make ppoll fail but a fault of the server itself; do not spin.
      const timespec pause{0, 10 * 1'000'000};
      (void)nanosleep(&pause, nullptr);
      continue;
    }
    if (fds[0].revents & POLLIN) {
      char drain[64];
      while (::read(wake_read_.Get(), drain, sizeof drain) > 0) {
      }
    }
    if (count == 2 && (fds[1].revents & POLLIN)) {
      uint8_t bytes[256];
      const ssize_t n = ::read(pty_.master.Get(), bytes, sizeof bytes);
      // One due time serves the whole read. With a fixed delay and a steady clock the queue stays
      // in due order, so looking at its front is enough.
      const platform::Nanos due = clock.Now() + faults_.delay;
      for (ssize_t i = 0; i < n; ++i) {
        // The sensor value is that of the moment the request is handled: with slow=500 the byte
        // goes out 500 ms later but is no newer.
        for (const uint8_t answer : engine.Receive(bytes[i], seconds())) {
          answers.push_back({due, answer});
        }
      }
    }
    if (count == 2 && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) &&
        !(fds[1].revents & POLLIN)) {
      // Not expected while the slave is held open; pause rather than spin on it.
      const timespec pause{0, 10 * 1'000'000};
      (void)nanosleep(&pause, nullptr);
    }
  }
}

}  // namespace sim
