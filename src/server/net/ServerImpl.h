#pragma once

// The server's private state, shared by its connection types: the I/O threads, the strands of the
// game and the transport the game writes to.
//
// Threads: a pool runs the io_context, one thread per core by default. Every connection has its own
// strand for reading and writing. The game's lobby (sessions, logins, the queue, the directory of
// rooms, the online table, the store) runs on a strand of its own, so it stays single-threaded; the
// rules of started queue and mode matches run on room strands (one per core by default), each room on
// one of them (RoomHost). Each of these strands has an outbox: what a pass of the strand queued for a
// connection goes out in one write at the end of the pass.

#include <atomic>
#include <functional>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "net/OperatorPages.h"
#include "net/PickRate.h"
#include "server/Server.h"
#include "net/StrandOutbox.h"
#include "server/core/Game.h"
#include "server/core/RecordingStore.h"
#include "server/core/RoomHost.h"
#include "server/core/Store.h"
#include "server/net/ConnectionLimits.h"
#include "server/net/LogBudget.h"

namespace BriskoServer {

class HttpSession;
class WsSession;

struct Server::Impl : GameTransport, RoomHost {
  using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

  explicit Impl(ServerOptions o) : options(std::move(o)), acceptStrand(boost::asio::make_strand(ioc)) {}

  // --- the transport, called on the strand of an outbox ---
  void Send(SessionId id, std::string frame) override;
  void SendShared(SessionId id, const SharedFrame& frame) override;
  void Close(SessionId id) override;
  void CloseFor(SessionId id, CloseReason reason) override;
  void LoggedIn(SessionId id) override;
  // Any thread: a line about one connection, within the budget of the connection and its address.
  void LogSession(SessionId id, LogLevel level, const std::string& line) override;

  // --- the room strands ---
  int RoomStrands() const override { return static_cast<int>(outboxes.size()) - 1; }
  void Lend(int strand, SessionId session) override;
  void GiveBack(int strand, SessionId session) override;
  void OnRoomStrand(int strand, std::function<void()> work) override;
  void InLobby(std::function<void()> work) override;
  // Runs work on the outbox's strand, after the current pass (if any) has handed on its frames.
  void Hand(StrandOutbox& to, std::function<void()> work);

  StrandOutbox& Lobby() { return *outboxes.front(); }
  // Runs f in the lobby; what it queues goes out at the end of the lobby's pass.
  template <typename F>
  void OnGame(F&& f) {
    Lobby().Post(std::forward<F>(f));
  }
  // A connection's WebSocket is open: the game learns of it (from the connection's strand).
  void Opened(std::shared_ptr<WsSession> session, const boost::asio::ip::address& peer);
  // A connection's WebSocket ended: the game learns of it (from the connection's strand).
  void Ended(SessionId id);

  // --- accepting ---
  void Accept();
  void Admit(boost::asio::ip::tcp::socket socket);
  // Accepting failed for lack of descriptors or memory: try again after a pause that grows.
  void PauseAccepting(const boost::system::error_code& ec);
  void ScheduleTick();
  // Any thread: takes what the operator pages show in the lobby, and hands it to done there.
  void Operator(std::function<void(const OperatorSnapshot&)> done);
  void ScheduleRoomTick(size_t strand);

  ServerOptions options;
  boost::asio::io_context ioc;
  // [0] the lobby, [1 + k] room strand k; made before the first connection.
  std::vector<std::unique_ptr<StrandOutbox>> outboxes;
  Strand acceptStrand;  // the acceptor and its pause
  std::shared_ptr<ConnectionLimits> limits;
  std::optional<boost::asio::ip::tcp::acceptor> acceptor;
  // Accept strand only: the connections not upgraded (yet), for Stop to close; pruned as they go.
  std::vector<std::weak_ptr<HttpSession>> http;
  size_t httpPruneAt = 64;
  std::optional<boost::asio::steady_timer> acceptPause;
  std::chrono::milliseconds acceptPauseLength{0};
  std::optional<boost::asio::steady_timer> tick;
  std::vector<std::unique_ptr<boost::asio::steady_timer>> roomTicks;  // [k] on room strand k
  LogBudget logBudget;
  int64_t logFlushedMs = 0;  // lobby
  PickRate pickRate;         // lobby
  std::unique_ptr<Store> store;
  std::shared_ptr<RecordingStore> recordings;  // none when none are kept
  std::unique_ptr<Game> game;
  std::atomic<SessionId> nextSession{1};
  std::atomic<uint64_t> writes{0};
  std::atomic<uint64_t> framesWritten{0};
  std::vector<std::thread> threads;
  bool running = false;
};

// Milliseconds of the steady clock, for the transport's own timing (floods, pauses).
int64_t SteadyMs();

}  // namespace BriskoServer
