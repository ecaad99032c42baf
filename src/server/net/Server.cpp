#include "server/Server.h"

#include <boost/asio/post.hpp>
#include <future>
#include <random>

#include "net/HttpSession.h"
#include "net/ServerImpl.h"
#include "net/WsSession.h"
#include "server/core/Log.h"

// Sections: the transport the game writes to, accepting connections, the server itself.

namespace BriskoServer {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

constexpr std::chrono::milliseconds kFirstAcceptPause{50};
constexpr std::chrono::milliseconds kLongestAcceptPause{1000};

// Out of descriptors or kernel memory: accepting again at once would only spin.
bool IsResourceShortage(const boost::system::error_code& ec) {
  if (ec.category() != boost::system::system_category()) return false;
  int e = ec.value();
  return e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM;
}

}  // namespace

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// --- the transport ---

void Server::Impl::Send(SessionId id, std::string frame) {
  SendShared(id, std::make_shared<const std::string>(std::move(frame)));
}

void Server::Impl::SendShared(SessionId id, const SharedFrame& frame) {
  auto it = live.find(id);
  if (it != live.end() && it->second->Stage(frame)) dirty.push_back(it->second);
}

void Server::Impl::Close(SessionId id) {
  // Closed on the connection's strand, later: the game may be iterating its sessions when it asks, and
  // hears of the end like of any other.
  auto it = live.find(id);
  if (it != live.end()) it->second->Close(WebSocket::kCloseNormal, "");
}

void Server::Impl::CloseFor(SessionId id, CloseReason reason) {
  auto it = live.find(id);
  if (it == live.end()) return;
  switch (reason) {
    case CloseReason::kMalformed:
      it->second->Close(WebSocket::kCloseInvalidPayload, "malformed frames");
      break;
    case CloseReason::kFlooding:
      it->second->Close(WebSocket::kClosePolicy, "too many requests");
      break;
    case CloseReason::kIdle:
      it->second->Close(WebSocket::kCloseIdle, "silent too long");
      break;
    case CloseReason::kLoginTimeout:
      it->second->Close(WebSocket::kCloseLoginTimeout, "not logged in in time");
      break;
    case CloseReason::kLoginElsewhere:
      it->second->Close(WebSocket::kCloseLoggedInElsewhere, "logged in elsewhere");
      break;
  }
}

void Server::Impl::LoggedIn(SessionId id) {
  auto it = live.find(id);
  if (it != live.end()) it->second->Proven();
}

void Server::Impl::LogSession(SessionId id, LogLevel level, const std::string& line) {
  logBudget.Write(id, level, line, SteadyMs());
}

void Server::Impl::FlushDirty() {
  for (const std::shared_ptr<WsSession>& session : dirty) session->Commit();
  dirty.clear();
}

void Server::Impl::Opened(std::shared_ptr<WsSession> session, const boost::asio::ip::address& peer) {
  logBudget.Open(session->Id(), peer, SteadyMs());
  OnGame([this, session = std::move(session)] {
    live[session->Id()] = session;
    game->OnOpen(session->Id(), session->Address());
  });
}

void Server::Impl::Ended(SessionId id) {
  logBudget.Close(id, SteadyMs());
  OnGame([this, id] {
    if (live.erase(id) != 0) game->OnClose(id);
  });
}

// --- accepting ---

void Server::Impl::Accept() {
  // Every connection gets a strand of its own; the acceptor's handlers run on the accept strand.
  acceptor->async_accept(asio::make_strand(ioc),
                         [this](const boost::system::error_code& ec, tcp::socket socket) {
                           if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
                           if (IsResourceShortage(ec)) {
                             PauseAccepting(ec);
                             return;
                           }
                           acceptPauseLength = std::chrono::milliseconds(0);
                           // Other failures (a peer that reset before it was accepted) concern that one
                           // connection only.
                           if (!ec) Admit(std::move(socket));
                           Accept();
                         });
}

void Server::Impl::Admit(tcp::socket socket) {
  boost::system::error_code ec;
  tcp::endpoint peer = socket.remote_endpoint(ec);
  std::optional<ConnectionLimits::Slot> slot;
  if (!ec) slot = limits->TryAdmit(peer.address(), SteadyMs());
  if (!slot) {
    // Closed at once, with a reset rather than a lingering close, so that a flood ties nothing up.
    socket.set_option(asio::socket_base::linger(true, 0), ec);
    socket.close(ec);
    return;
  }
  // Small frames go out at once: waiting to coalesce them would add tens of milliseconds to a pick.
  socket.set_option(tcp::no_delay(true), ec);
  if (options.sendBufferBytes > 0)
    socket.set_option(asio::socket_base::send_buffer_size(options.sendBufferBytes), ec);
  auto session = std::make_shared<HttpSession>(*this, std::move(socket), std::move(*slot));
  if (http.size() >= httpPruneAt) {
    std::erase_if(http, [](const std::weak_ptr<HttpSession>& h) { return h.expired(); });
    httpPruneAt = std::max<size_t>(64, 2 * http.size());
  }
  http.push_back(session);
  session->Run();
}

void Server::Impl::PauseAccepting(const boost::system::error_code& ec) {
  acceptPauseLength = std::clamp(acceptPauseLength * 2, kFirstAcceptPause, kLongestAcceptPause);
  limits->NoteAcceptFailure(SteadyMs(), ec.message() + "; retrying every " +
                                            std::to_string(acceptPauseLength.count()) + " ms at most");
  acceptPause->expires_after(acceptPauseLength);
  acceptPause->async_wait([this](const boost::system::error_code& wec) {
    if (!wec && acceptor->is_open()) Accept();
  });
}

void Server::Impl::ScheduleTick() {
  tick->expires_after(std::chrono::milliseconds(options.tickMs));
  tick->async_wait([this](const boost::system::error_code& ec) {
    if (ec) return;
    game->Tick();
    FlushDirty();
    int64_t now = SteadyMs();
    if (now - logFlushedMs >= 1000) {
      logFlushedMs = now;
      logBudget.Flush(now);
      pickRate.Note(now, game->Stats().picks);
    }
    ScheduleTick();
  });
}

// --- the server ---

Server::Server(ServerOptions options) : _impl(std::make_unique<Impl>(std::move(options))) {}

Server::~Server() {
  Stop();
}

uint16_t Server::Start(std::string& error) {
  Impl& s = *_impl;
  if (s.running) {
    error = "already running";
    return 0;
  }
  if (!s.options.clock) s.options.clock = std::make_shared<SystemClock>();
  // The port first: opening the store creates its file, which a server that cannot listen would
  // leave behind (an empty brisko.db in the folder it was started from).
  boost::system::error_code ec;
  auto address = asio::ip::make_address(s.options.address, ec);
  if (ec) {
    error = "bad listen address: " + s.options.address;
    return 0;
  }
  s.acceptor.emplace(s.acceptStrand);
  tcp::endpoint endpoint(address, s.options.port);
  s.acceptor->open(endpoint.protocol(), ec);
  if (!ec) s.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) s.acceptor->bind(endpoint, ec);
  if (!ec) s.acceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error =
        "cannot listen on " + s.options.address + ":" + std::to_string(s.options.port) + ": " + ec.message();
    s.acceptor.reset();
    return 0;
  }
  s.store = Store::Open(s.options.dbPath, error);
  if (!s.store) {
    s.acceptor.reset();
    return 0;
  }
  GameOptions game = s.options.game;
  // A test may hand the game a store of its own; the HTTP side serves from whichever the game records to.
  s.recordings = game.recordings;
  if (s.options.replaysPerAccount > 0 && !game.recordings) {
    s.recordings = RecordingStore::Open(RecordingStore::FolderFor(s.options.dbPath), s.options.replaysPerAccount, error);
    if (!s.recordings) {
      s.store.reset();
      s.acceptor.reset();
      return 0;
    }
    game.recordings = s.recordings;
  }
  game.seed = s.options.seed != 0
                  ? s.options.seed
                  : (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
  s.game = std::make_unique<Game>(game, *s.options.clock, *s.store, s);
  uint16_t port = s.acceptor->local_endpoint().port();
  size_t budget = DescriptorBudget();
  size_t cap = s.options.maxConnections == 0 ? budget : std::min(s.options.maxConnections, budget);
  if (s.options.maxConnections > budget) {
    LogWarning("connection cap lowered from " + std::to_string(s.options.maxConnections) + " to " +
               std::to_string(budget) + ": the descriptor limit leaves no more");
  }
  s.limits = std::make_shared<ConnectionLimits>(cap, s.options.maxConnectionsPerAddress);
  s.acceptPause.emplace(s.acceptStrand);
  // The game's timers run on its strand, like everything else of the game.
  s.tick.emplace(s.gameStrand);
  s.Accept();
  s.ScheduleTick();
  s.running = true;
  int threads = std::max(1, s.options.ioThreads);
  for (int i = 0; i < threads; ++i) s.threads.emplace_back([&s] { s.ioc.run(); });
  LogInfo("accounts kept in the " + s.store->Describe());
  LogInfo("listening on " + s.options.address + ":" + std::to_string(port));
  return port;
}

void Server::Stop() {
  Impl& s = *_impl;
  if (!s.running) return;
  s.running = false;
  // Connections still speaking HTTP are closed first: once they are, no upgrade can bring a new
  // WebSocket to the game after it has closed those it has.
  std::promise<void> acceptingStopped;
  std::vector<std::future<void>> httpClosed;
  asio::post(s.acceptStrand, [&s, &acceptingStopped, &httpClosed] {
    boost::system::error_code ignored;
    s.acceptor->close(ignored);
    s.acceptPause->cancel();
    for (const std::weak_ptr<HttpSession>& weak : s.http) {
      std::shared_ptr<HttpSession> session = weak.lock();
      if (!session) continue;
      auto done = std::make_shared<std::promise<void>>();
      httpClosed.push_back(done->get_future());
      session->Close([done] { done->set_value(); });
    }
    s.http.clear();
    acceptingStopped.set_value();
  });
  acceptingStopped.get_future().wait();
  for (std::future<void>& closed : httpClosed) closed.wait();
  // The game sees every connection end, so that its players are saved and leave their rooms; and
  // every socket is closed before the loop stops, or its peer would not hear of the end until the
  // server is destroyed.
  std::promise<void> closed;
  std::vector<std::future<void>> socketsClosed;
  asio::post(s.gameStrand, [&s, &closed, &socketsClosed] {
    s.tick->cancel();
    auto live = std::move(s.live);
    s.live.clear();
    for (auto& [id, session] : live) {
      auto done = std::make_shared<std::promise<void>>();
      socketsClosed.push_back(done->get_future());
      session->Close(WebSocket::kCloseGoingAway, "server shutting down", [done] { done->set_value(); });
      s.game->OnClose(id);
    }
    s.dirty.clear();
    closed.set_value();
  });
  closed.get_future().wait();
  for (std::future<void>& socket : socketsClosed) socket.wait();
  s.ioc.stop();
  for (std::thread& t : s.threads) t.join();
  s.threads.clear();
}

ConnectionStats Server::Connections() const {
  ConnectionStats stats = _impl->limits ? _impl->limits->Stats() : ConnectionStats{};
  stats.writes = _impl->writes.load();
  stats.framesWritten = _impl->framesWritten.load();
  return stats;
}

GameStats Server::Stats() {
  Impl& s = *_impl;
  if (!s.running) return s.game ? s.game->Stats() : GameStats{};
  std::promise<GameStats> result;
  asio::post(s.gameStrand, [&] { result.set_value(s.game->Stats()); });
  return result.get_future().get();
}

void Server::TickNow() {
  Impl& s = *_impl;
  if (!s.running) return;
  std::promise<void> done;
  // On the game's strand like every turn of the game, and what it queued is handed to the connections.
  asio::post(s.gameStrand, [&] {
    s.game->Tick();
    s.FlushDirty();
    done.set_value();
  });
  done.get_future().get();
}

}  // namespace BriskoServer
