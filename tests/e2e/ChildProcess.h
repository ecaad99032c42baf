#pragma once

// A program started for a test, with its first lines of standard output readable, its standard error
// kept in a file, and signals at hand: a server can be killed, stopped and continued. A run still going
// when the object goes is killed, so nothing outlives its test.

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace BriskoE2e {

class ChildProcess {
 public:
  struct Options {
    std::vector<std::string> Args;            // the program first
    std::filesystem::path ErrorFile;          // standard error goes here ("" : /dev/null)
    std::vector<std::string> UnsetVariables;  // taken out of the environment the program sees
  };
  explicit ChildProcess(Options options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return _pid > 0; }
  pid_t Pid() const { return _pid; }
  // The next line of standard output without its newline; "" once the program closed it.
  std::string ReadLine();
  void Signal(int signal);
  // Sends SIGKILL and reaps the program.
  void Kill();
  // Waits for the program to end; its exit code, or -1 when a signal ended it.
  int Wait();

 private:
  pid_t _pid = -1;
  FILE* _out = nullptr;
};

}  // namespace BriskoE2e
