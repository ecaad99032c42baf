#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "server/core/Clock.h"
#include "server/core/Game.h"
#include "server/net/OriginPolicy.h"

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
  // Connections held at once, HTTP and WebSocket alike; 0 = as many as the descriptor limit allows.
  // Never more than the descriptor limit allows, less a reserve for the server's own files.
  size_t maxConnections = 0;
  // Connections held at once from one address (an IPv6 /64 network counts as one); 0 = no such cap.
  size_t maxConnectionsPerAddress = 64;
  // Threads that run the connections and the game's strands; 0 = one per core the server may run on.
  int32_t ioThreads = 0;
  // Strands that run the rules of started queue and mode matches, each room on one of them, beside the
  // lobby's; 0 = one per core the server may run on, -1 = none (every room in the lobby).
  int32_t roomStrands = 0;
  // The kernel's send buffer of each connection in bytes; 0 = the system's own (which grows to
  // megabytes); a small one bounds what a reader that stalls can hold.
  int32_t sendBufferBytes = 0;
  // Which web pages may open a WebSocket; requests without an Origin header always may.
  OriginPolicy origins;
  // Finished matches kept per account for watching again (next to the database); 0 = none recorded.
  int32_t replaysPerAccount = 20;
};

// What the transport has admitted and refused.
struct ConnectionStats {
  size_t open = 0;
  size_t cap = 0;
  size_t capPerAddress = 0;
  uint64_t refusedOverCap = 0;
  uint64_t refusedOverAddressCap = 0;
  uint64_t acceptFailures = 0;  // accepts that failed for lack of descriptors or memory
  uint64_t evicted = 0;         // connections not logged in that gave their place to newer ones
  uint64_t writes = 0;          // WebSocket writes, each carrying every frame queued in one turn
  uint64_t framesWritten = 0;
};

// The reference game server: WebSocket and HTTP on one port; the game's lobby on one strand and its
// started queue and mode matches on room strands, over a pool of threads.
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
  // Counts from the game (waits for the lobby, and for the room strands to hand back what they are done
  // with).
  GameStats Stats();
  // Connection counts from the transport (answers at once, from any thread).
  ConnectionStats Connections() const;
  // Runs the game's timers now on the loop thread and returns once they have run: a test that moves a
  // manual clock calls it so that everything due has happened, whatever the scheduler did meanwhile.
  void TickNow();

  struct Impl;

 private:
  std::unique_ptr<Impl> _impl;
};

}  // namespace BriskoServer
