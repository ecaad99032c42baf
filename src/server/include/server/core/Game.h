#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "server/core/Clock.h"
#include "server/core/Log.h"

namespace BriskoServer {

class RecordingStore;
class RoomHost;
class Store;
using SessionId = uint64_t;
// An encoded frame that several sessions receive, made once.
using SharedFrame = std::shared_ptr<const std::string>;

// Why the game ends a connection; the transport tells the peer (a WebSocket close code and reason).
enum class CloseReason {
  kMalformed,       // repeated frames that are not envelopes
  kFlooding,        // requests far beyond the rate limit
  kIdle,            // silent too long
  kLoginTimeout,    // not logged in in time
  kLoginElsewhere,  // the same account logged in on another connection
};

// Where the game's frames go: one connection per session.
class GameTransport {
 public:
  virtual ~GameTransport() = default;
  // Queues one server frame (an envelope) for the session.
  virtual void Send(SessionId session, std::string frame) = 0;
  // Queues a frame shared by several sessions (a room's broadcast); by default each gets a copy.
  virtual void SendShared(SessionId session, const SharedFrame& frame) { Send(session, *frame); }
  // Closes the session's connection; OnClose follows.
  virtual void Close(SessionId session) = 0;
  // The same, saying why; by default the reason is not passed on.
  virtual void CloseFor(SessionId session, CloseReason) { Close(session); }
  // The session has logged in: it is a player now, not a connection that merely holds a place.
  virtual void LoggedIn(SessionId) {}
  // A log line about one session ("session N: line"); a transport may hold a flood of them back.
  virtual void LogSession(SessionId session, LogLevel level, const std::string& line);
};

// How rooms get their numbers.
enum class RoomNumbering {
  // From the machine's random source: nobody can tell from the numbers seen so far which are taken.
  kUnpredictable,
  // From the seed, as the first versions drew them (queue and mode rooms counting up from 2,000,000):
  // the replay keeps them so that its frames stay comparable from one version to the next.
  kFromSeed,
};

// Tuning of the lobby that tests and the bench may change.
struct GameOptions {
  uint64_t seed = 1;
  int32_t idleTimeoutSec = 30;  // a connection silent this long is closed; 0 = never
  // A connection not logged in this long after it opened is closed, heartbeats or not; 0 = never.
  int32_t loginTimeoutSec = 15;
  int32_t botWaitMs = 3000;    // how long the queue waits before the first bot sits down
  int32_t botJoinMinMs = 400;  // then one bot every min..max ms
  int32_t botJoinMaxMs = 1200;
  int32_t queueRoomSize = 10;
  int32_t rateBurst = 40;       // requests a connection may send at once
  int32_t ratePerSecond = 20;   // and then per second
  int32_t floodDropLimit = 60;  // requests dropped for flooding before the connection is closed
  int32_t malformedLimit = 5;   // malformed frames before the connection is closed
  // Heartbeats answered at once, then per second, within the rate above; more count as dropped.
  int32_t heartbeatBurst = 5;
  int32_t heartbeatsPerSecond = 1;
  // Wrong room numbers or passwords an account, or an address, may send within a minute before its
  // joins wait (1 min, then twice as long each time, up to 1 h); 0 = no limit.
  int32_t wrongJoinsPerMinute = 5;
  // New accounts one address may make within 10 minutes before it waits (10 min, then twice as long
  // each time, up to 1 h); 0 = no limit.
  int32_t newAccountsPerAddress = 10;
  // Accounts that may watch one private room at once; 0 = nobody may watch.
  int32_t maxWatchersPerRoom = 20;
  RoomNumbering roomNumbering = RoomNumbering::kUnpredictable;
  // How long the seat of a player whose connection dropped mid-match waits for the account to log in
  // again (brisko-server takes at least 10); 0 = not at all, the player leaves at once.
  int32_t rejoinGraceSec = 30;
  // Where finished matches are recorded for their players to watch again; none = nothing recorded.
  std::shared_ptr<RecordingStore> recordings;
};

// Counts for monitoring and the load bench.
struct GameStats {
  size_t sessions = 0;
  size_t players = 0;
  size_t rooms = 0;
  size_t runningMatches = 0;
  size_t queued = 0;
  uint64_t framesIn = 0;
  uint64_t framesOut = 0;
  uint64_t picks = 0;  // picks accepted since the start, players' and bots'
};

// The whole game behind the transport: sessions and logins, vigor, profile and rankings, the queue
// with its bots, private and mode rooms, matches and chat. Single-threaded: every call comes from the
// game loop, and every rule reads the given clock.
class Game {
 public:
  Game(GameOptions options, const Clock& clock, Store& store, GameTransport& transport);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // A connection opened, from address (how the transport counts its peer; "" when it has none, as for
  // the game's own tools: then only per-account limits apply), at openedMs of the clock (-1: now).
  void OnOpen(SessionId session, std::string_view address = {}, int64_t openedMs = -1);
  // One binary message from a connection (a client frame with its length prefix).
  void OnFrame(SessionId session, std::string_view frame);
  // A connection ended (by either side); its player leaves the queue and is marked out of a match.
  void OnClose(SessionId session);
  // Runs the timers: countdowns, effects, bots, the queue and idle connections.
  void Tick();
  GameStats Stats() const;
  // Rooms run on the host's room strands from now on (before the first connection opens).
  void SetRoomHost(RoomHost& host);
  // On room strand `strand`: the timers of the rooms it runs.
  void TickRoomStrand(int strand);

  struct Impl;

 private:
  std::unique_ptr<Impl> _impl;
};

}  // namespace BriskoServer
