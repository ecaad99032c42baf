/*
 * Spawns a program with its standard output on a pipe and its standard error appended to a file,
 * then signals and reaps it. The process id doubles as the state: it is above zero only while
 * there is a child left to reap. Kill and Wait both reset it to -1, so the destructor's Kill does
 * nothing after either.
 */
#include "e2e/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

extern char** environ;

namespace BriskoE2e {

namespace {

// The current environment without the named variables.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names) {
  std::vector<std::string> kept;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (std::find(names.begin(), names.end(), name) == names.end()) kept.push_back(entry);
  }
  return kept;
}

}  // namespace

ChildProcess::ChildProcess(Options options) {
  int out[2];
  if (options.Args.empty() || pipe(out) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string err = options.ErrorFile.empty() ? "/dev/null" : options.ErrorFile.string();
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // argv and envp only point into the strings of options.Args and env, so neither may change or go
  // before the spawn returns.
  std::vector<char*> argv;
  for (std::string& a : options.Args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = EnvironmentWithout(options.UnsetVariables);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) _pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copy of the write end still open, ReadLine would block instead of seeing the
  // end of output.
  close(out[1]);
  _out = fdopen(out[0], "r");
}

ChildProcess::~ChildProcess() {
  Kill();
  if (_out) fclose(_out);
}

std::string ChildProcess::ReadLine() {
  char line[512] = {};
  // Takes at most 511 characters, so a longer line comes back in pieces over several calls.
  if (!_out || !fgets(line, sizeof line, _out)) return "";
  std::string text = line;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

void ChildProcess::Signal(int signal) {
  if (_pid > 0) kill(_pid, signal);
}

void ChildProcess::Kill() {
  if (_pid <= 0) return;
  kill(_pid, SIGKILL);
  // Without the wait, the killed child would stay behind as a zombie.
  waitpid(_pid, nullptr, 0);
  _pid = -1;
}

int ChildProcess::Wait() {
  if (_pid <= 0) return -1;
  int status = 0;
  const pid_t ended = waitpid(_pid, &status, 0);
  _pid = -1;
  return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace BriskoE2e
