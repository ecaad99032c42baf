#pragma once

// The server's private state, shared by its connection types: the I/O threads, the game's strand and
// the transport the game writes to.
//
// Threads: a small pool runs the io_context. Every connection has its own strand; the game (rules,
// lobby, storage calls) runs on one strand of its own, so it stays single-threaded. The game hands
// frames to connections only at the end of each of its turns (FlushDirty), so that everything a turn
// queued for one connection goes out in one write.

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/Server.h"
#include "server/core/Game.h"
#include "server/core/Store.h"
#include "server/net/ConnectionLimits.h"
#include "server/net/LogBudget.h"

namespace BriskoServer {

class HttpSession;
class WsSession;

struct Server::Impl : GameTransport {
  using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

  explicit Impl(ServerOptions o)
      : options(std::move(o)),
        gameStrand(boost::asio::make_strand(ioc)),
        acceptStrand(boost::asio::make_strand(ioc)) {}

  // --- the transport, called on the game strand ---
  void Send(SessionId id, std::string frame) override;
  void SendShared(SessionId id, const SharedFrame& frame) override;
  void Close(SessionId id) override;
  void CloseFor(SessionId id, CloseReason reason) override;
  void LoggedIn(SessionId id) override;
  // Any thread: a line about one connection, within the budget of the connection and its address.
  void LogSession(SessionId id, LogLevel level, const std::string& line) override;

  // Runs f on the game strand, then hands what it queued to the connections.
  template <typename F>
  void OnGame(F&& f) {
    boost::asio::post(gameStrand, [this, f = std::forward<F>(f)]() mutable {
      f();
      FlushDirty();
    });
  }
  // Hands every frame the game queued in this turn to its connection (game strand).
  void FlushDirty();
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

  ServerOptions options;
  boost::asio::io_context ioc;
  Strand gameStrand;
  Strand acceptStrand;  // the acceptor and its pause
  std::shared_ptr<ConnectionLimits> limits;
  std::optional<boost::asio::ip::tcp::acceptor> acceptor;
  // Accept strand only: the connections not upgraded (yet), for Stop to close; pruned as they go.
  std::vector<std::weak_ptr<HttpSession>> http;
  size_t httpPruneAt = 64;
  std::optional<boost::asio::steady_timer> acceptPause;
  std::chrono::milliseconds acceptPauseLength{0};
  std::optional<boost::asio::steady_timer> tick;
  LogBudget logBudget;
  int64_t logFlushedMs = 0;  // game strand
  std::unique_ptr<Store> store;
  std::unique_ptr<Game> game;
  std::atomic<SessionId> nextSession{1};
  std::atomic<uint64_t> writes{0};
  std::atomic<uint64_t> framesWritten{0};
  std::vector<std::thread> threads;
  bool running = false;

  // Game strand only.
  std::unordered_map<SessionId, std::shared_ptr<WsSession>> live;
  std::vector<std::shared_ptr<WsSession>> dirty;
};

// Milliseconds of the steady clock, for the transport's own timing (floods, pauses).
int64_t SteadyMs();

}  // namespace BriskoServer
