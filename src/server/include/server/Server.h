#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "server/core/Clock.h"
#include "server/core/Game.h"

namespace BriskoServer {

// How to run a server.
struct ServerOptions {
  std::string address = "127.0.0.1";
  uint16_t port = 0;  // 0 = any free port
  std::string dbPath = ":memory:";
  std::string webRoot;           // notice pages are served from here; empty = no pages
  uint64_t seed = 0;             // 0 = from the machine's random source
  std::shared_ptr<Clock> clock;  // empty = the system clock
  GameOptions game;
  int32_t tickMs = 50;            // how often the game loop runs its timers
  size_t maxQueuedFrames = 4096;  // a reader this far behind is dropped
};

// The reference game server: WebSocket and HTTP on one port, one game loop on its own thread.
class Server {
 public:
  explicit Server(ServerOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Opens the database, binds and starts the loop thread; returns the bound port, or 0 with the reason.
  uint16_t Start(std::string& error);
  // Closes every connection and joins the loop thread; safe to call twice.
  void Stop();
  // Counts from the game loop (waits for the loop to answer).
  GameStats Stats();

  struct Impl;

 private:
  std::unique_ptr<Impl> _impl;
};

}  // namespace BriskoServer
