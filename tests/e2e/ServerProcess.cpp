/*
 * Runs brisko-server as a child process and learns its port from the first line the child prints.
 * The constructor and Restart both go through Start, which builds the command line, so a restarted
 * server gets the same database and options. The constructor drops Start's result, so a caller has
 * to ask Running() before using the port or the address.
 */
#include "e2e/ServerProcess.h"

#include <csignal>
#include <fstream>
#include <sstream>

#include "support/BuiltProgram.h"

namespace BriskoE2e {

namespace fs = std::filesystem;

fs::path ServerProcess::Executable() {
  return BriskoTestSupport::BuiltProgram("src/server/brisko-server");
}

ServerProcess::ServerProcess(const fs::path& folder, std::vector<std::string> options)
    : _folder(folder), _options(std::move(options)) {
  fs::create_directories(folder);
  Start(0);
}

bool ServerProcess::Start(uint16_t port) {
  ChildProcess::Options options;
  options.Args = {Executable().string(),
                  "--listen",
                  "127.0.0.1:" + std::to_string(port),
                  "--db",
                  (_folder / "brisko-server.db").string(),
                  "--web-root",
                  (fs::path(BRISKO_SOURCE_DIR) / "assets" / "web").string()};
  options.Args.insert(options.Args.end(), _options.begin(), _options.end());
  options.ErrorFile = _folder / "brisko-server.log";
  _process = std::make_unique<ChildProcess>(options);
  // It prints the address it listens on once it is ready for connections.
  const std::string line = _process->ReadLine();
  const size_t colon = line.rfind(':');
  if (line.find("listening on") == std::string::npos || colon == std::string::npos) return false;
  _port = static_cast<uint16_t>(std::stoi(line.substr(colon + 1)));
  // Port 0 accepts whatever the system picked; a restart must get its old port back, because
  // clients still hold that address.
  return port == 0 || _port == port;
}

std::string ServerProcess::Url() const {
  return "ws://127.0.0.1:" + std::to_string(_port) + "/";
}

void ServerProcess::Kill() {
  if (_process) _process->Kill();
}

void ServerProcess::Stop() {
  if (_process) _process->Signal(SIGSTOP);
}

void ServerProcess::Continue() {
  if (_process) _process->Signal(SIGCONT);
}

bool ServerProcess::Restart() {
  Kill();
  const uint16_t port = _port;
  // Cleared so that Running() doesn't report the old port if Start fails.
  _port = 0;
  return Start(port);
}

std::string ServerProcess::Log() const {
  std::ifstream in(_folder / "brisko-server.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace BriskoE2e
