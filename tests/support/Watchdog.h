#pragma once

// Runs a shell command once the test process ends, however it ends: a shell of its own (in a session
// of its own, so that a kill of the test's process group leaves it be) blocks on a pipe whose other
// end only this process holds; the pipe closes when the process exits or dies, and the command runs.
// The destructor closes it and waits for the command to finish.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace BriskoTestSupport {

class Watchdog {
 public:
  explicit Watchdog(const std::string& command) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    std::string script = "read _; " + command;
    const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    if (::posix_spawn(&_pid, "/bin/sh", &actions, &attributes, const_cast<char* const*>(argv), environ) != 0)
      _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[0]);
    _pipe = fds[1];
  }
  ~Watchdog() {
    if (_pipe >= 0) ::close(_pipe);
    if (_pid > 0) ::waitpid(_pid, nullptr, 0);
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  int _pipe = -1;
  pid_t _pid = -1;
};

}  // namespace BriskoTestSupport
