#pragma once

// An external brisko-server for the end-to-end scenarios, on a port the system picks and a database
// in the test's folder. It can be killed, stopped and continued like a real machine's server, and
// started again on the same port with the same database.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/ChildProcess.h"

namespace BriskoE2e {

class ServerProcess {
 public:
  // Starts the server with its database and log in folder, and any further options of its own.
  explicit ServerProcess(const std::filesystem::path& folder, std::vector<std::string> options = {});

  static std::filesystem::path Executable();
  bool Running() const { return _process && _process->Started() && _port != 0; }
  uint16_t Port() const { return _port; }
  // The address a client is given with --server.
  std::string Url() const;

  // Ends it at once, as a crash or a pulled plug would: nothing is closed or written on the way out.
  void Kill();
  // Freezes it without closing anything (SIGSTOP): connections stay open and nothing answers.
  void Stop();
  void Continue();
  // Starts it again on the same port with the same database; false when it did not come up.
  bool Restart();
  // The server's log so far, for a failing test's message.
  std::string Log() const;

 private:
  bool Start(uint16_t port);
  std::filesystem::path _folder;
  std::vector<std::string> _options;
  std::unique_ptr<ChildProcess> _process;
  uint16_t _port = 0;
};

}  // namespace BriskoE2e
