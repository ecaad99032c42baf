#pragma once

// The reference game server run inside the client, on its own thread, when the settings name the
// address "embedded": on 127.0.0.1 at a port the system picks, its database in the data folder, the
// notice pages from the packaged assets/web. With the manual clock it follows the client's clock,
// so an automation "advance" moves the server's countdowns and bots too.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Clock;
}
namespace BriskoServer {
class Server;
}

namespace Brisko {

class EmbeddedServer {
 public:
  static constexpr const char* kDatabaseFile = "brisko-server.db";
  // The seed of deals and bots under the manual clock, so a driven match plays the same every time.
  static constexpr uint64_t kManualClockSeed = 20240101;

  // clock: the client's manual clock to follow, or null for the machine's clocks. The server starts
  // on the first Start; this object is the one the game's address resolution finds while it lives.
  explicit EmbeddedServer(std::shared_ptr<Engine::Clock> clock = nullptr);
  // Stops the server and closes its database.
  ~EmbeddedServer();
  EmbeddedServer(const EmbeddedServer&) = delete;
  EmbeddedServer& operator=(const EmbeddedServer&) = delete;

  // The embedded server of this process, or nullptr.
  static EmbeddedServer* Current();

  // Starts the server (once); its WebSocket address "ws://127.0.0.1:PORT/", or "" with the reason.
  std::string Start(std::string* error = nullptr);
  // Closes every connection, joins the server's thread and closes the database; safe to call twice.
  void Stop();
  bool Running() const { return _port != 0; }
  uint16_t Port() const { return _port; }
  std::string WebHost() const;
  // The web pages that may open a WebSocket to this server, for a build of the client that runs in a
  // browser (its own page's origin, "http://127.0.0.1:8000"); set before Start. By default none: only
  // the client itself, which sends no Origin, gets in, and no page the player happens to open does.
  void SetAllowedOrigins(std::vector<std::string> origins) { _allowedOrigins = std::move(origins); }

 private:
  std::shared_ptr<Engine::Clock> _clock;
  std::unique_ptr<BriskoServer::Server> _server;
  uint16_t _port = 0;
  std::string _failure;
  std::vector<std::string> _allowedOrigins;
};

}  // namespace Brisko
