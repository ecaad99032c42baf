#include "server/Server.h"

#include <boost/asio/post.hpp>
#include <future>
#include <sched.h>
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
  StrandOutbox* here = StrandOutbox::Current();
  if (here == nullptr) return;
  auto it = here->connections.find(id);
  if (it == here->connections.end()) {
    // A room strand that gave the connection back before the lobby's frame reached it: the lobby
    // writes it then, and the frame still comes after everything the room strand sent.
    if (here != &Lobby()) Hand(Lobby(), [this, id, frame] { SendShared(id, frame); });
    return;
  }
  if (it->second.lentTo >= 0) {
    // The lobby's frame for a player whose room runs on a room strand goes through that strand, so
    // that it keeps its place among the room's frames (an answer after the notices before it).
    outboxes[static_cast<size_t>(it->second.lentTo) + 1]->Post([this, id, frame] { SendShared(id, frame); });
    return;
  }
  here->Stage(*it->second.session, frame);
}

namespace {
// The lobby's connection of a session; the game calls Close and LoggedIn from the lobby only.
WsSession* InLobby(StrandOutbox& lobby, SessionId id) {
  auto it = lobby.connections.find(id);
  return it == lobby.connections.end() ? nullptr : it->second.session.get();
}
}  // namespace

void Server::Impl::Close(SessionId id) {
  // Closed on the connection's strand, later: the game may be iterating its sessions when it asks, and
  // hears of the end like of any other.
  if (WsSession* session = BriskoServer::InLobby(Lobby(), id)) session->Close(WebSocket::kCloseNormal, "");
}

void Server::Impl::CloseFor(SessionId id, CloseReason reason) {
  WsSession* session = BriskoServer::InLobby(Lobby(), id);
  if (session == nullptr) return;
  switch (reason) {
    case CloseReason::kMalformed:
      session->Close(WebSocket::kCloseInvalidPayload, "malformed frames");
      break;
    case CloseReason::kFlooding:
      session->Close(WebSocket::kClosePolicy, "too many requests");
      break;
    case CloseReason::kIdle:
      session->Close(WebSocket::kCloseIdle, "silent too long");
      break;
    case CloseReason::kLoginTimeout:
      session->Close(WebSocket::kCloseLoginTimeout, "not logged in in time");
      break;
    case CloseReason::kLoginElsewhere:
      session->Close(WebSocket::kCloseLoggedInElsewhere, "logged in elsewhere");
      break;
  }
}

void Server::Impl::LoggedIn(SessionId id) {
  if (WsSession* session = BriskoServer::InLobby(Lobby(), id)) session->Proven();
}

void Server::Impl::LogSession(SessionId id, LogLevel level, const std::string& line) {
  logBudget.Write(id, level, line, SteadyMs());
}

// --- the room strands ---

void Server::Impl::Hand(StrandOutbox& to, std::function<void()> work) {
  StrandOutbox* here = StrandOutbox::Current();
  if (here == nullptr) {
    to.Post(std::move(work));
    return;
  }
  here->After([&to, work = std::move(work)]() mutable { to.Post(std::move(work)); });
}

void Server::Impl::Lend(int strand, SessionId session) {
  auto it = Lobby().connections.find(session);
  if (it == Lobby().connections.end()) return;
  it->second.lentTo = strand;
  // What the lobby queued for it so far (the match's start) goes first; all after it comes through
  // the room strand.
  Lobby().CommitNow(*it->second.session);
  StrandOutbox& to = *outboxes[static_cast<size_t>(strand) + 1];
  to.Post([&to, session, connection = it->second.session] {
    to.connections[session] = StrandOutbox::Connection{connection, -1};
  });
}

void Server::Impl::GiveBack(int strand, SessionId session) {
  StrandOutbox& from = *outboxes[static_cast<size_t>(strand) + 1];
  auto lent = from.connections.find(session);
  if (lent != from.connections.end()) from.CommitNow(*lent->second.session);
  from.Forget(session);
  Hand(Lobby(), [this, strand, session] {
    auto it = Lobby().connections.find(session);
    // Lent again meanwhile (the next room) is not given back by the last one.
    if (it != Lobby().connections.end() && it->second.lentTo == strand) it->second.lentTo = -1;
  });
}

void Server::Impl::OnRoomStrand(int strand, std::function<void()> work) {
  // At once, not at the end of the lobby's pass: the lobby queues nothing of its own for the room's
  // players meanwhile (their frames go through the room strand, in order), and a pick should not
  // wait for the rest of the lobby's queue.
  outboxes[static_cast<size_t>(strand) + 1]->Post(std::move(work));
}

void Server::Impl::InLobby(std::function<void()> work) {
  Hand(Lobby(), std::move(work));
}

void Server::Impl::Opened(std::shared_ptr<WsSession> session, const boost::asio::ip::address& peer) {
  logBudget.Open(session->Id(), peer, SteadyMs());
  // The game's clock as the connection opens, not as the lobby gets to it: a busy lobby would give
  // the connection more time to log in than it has.
  int64_t openedMs = options.clock->MonotonicMs();
  OnGame([this, session = std::move(session), openedMs] {
    Lobby().connections[session->Id()] = StrandOutbox::Connection{session, -1};
    game->OnOpen(session->Id(), session->Address(), openedMs);
  });
}

void Server::Impl::Ended(SessionId id) {
  logBudget.Close(id, SteadyMs());
  OnGame([this, id] {
    if (Lobby().connections.count(id) == 0) return;
    Lobby().Forget(id);
    game->OnClose(id);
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
  tick->async_wait(Lobby().Bind([this](const boost::system::error_code& ec) {
    if (ec) return;
    game->Tick();
    int64_t now = SteadyMs();
    if (now - logFlushedMs >= 1000) {
      logFlushedMs = now;
      logBudget.Flush(now);
      pickRate.Note(now, game->Stats().picks);
    }
    ScheduleTick();
  }));
}

void Server::Impl::ScheduleRoomTick(size_t strand) {
  boost::asio::steady_timer& timer = *roomTicks[strand];
  timer.expires_after(std::chrono::milliseconds(options.tickMs));
  timer.async_wait(outboxes[strand + 1]->Bind([this, strand](const boost::system::error_code& ec) {
    if (ec) return;
    game->TickRoomStrand(static_cast<int>(strand));
    ScheduleRoomTick(strand);
  }));
}

namespace {
// The cores this process may run on (taskset's), at least one.
int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}
}  // namespace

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
  int cores = UsableCores();
  int roomStrands = s.options.roomStrands < 0 ? 0 : s.options.roomStrands == 0 ? cores : s.options.roomStrands;
  s.outboxes.clear();
  for (int i = 0; i <= roomStrands; ++i)
    s.outboxes.push_back(std::make_unique<StrandOutbox>(static_cast<size_t>(i), asio::make_strand(s.ioc)));
  s.game = std::make_unique<Game>(game, *s.options.clock, *s.store, s);
  if (roomStrands > 0) s.game->SetRoomHost(s);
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
  s.tick.emplace(s.Lobby().GetStrand());
  s.roomTicks.clear();
  for (size_t k = 0; k + 1 < s.outboxes.size(); ++k)
    s.roomTicks.push_back(std::make_unique<asio::steady_timer>(s.outboxes[k + 1]->GetStrand()));
  s.Accept();
  s.ScheduleTick();
  for (size_t k = 0; k < s.roomTicks.size(); ++k) s.ScheduleRoomTick(k);
  s.running = true;
  int threads = s.options.ioThreads > 0 ? s.options.ioThreads : cores;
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
  for (size_t k = 0; k < s.roomTicks.size(); ++k) {
    std::promise<void> cancelled;
    s.outboxes[k + 1]->Post([&s, &cancelled, k] {
      s.roomTicks[k]->cancel();
      cancelled.set_value();
    });
    cancelled.get_future().wait();
  }
  s.Lobby().Post([&s, &closed, &socketsClosed] {
    s.tick->cancel();
    std::vector<std::pair<SessionId, std::shared_ptr<WsSession>>> live;
    for (const auto& [id, connection] : s.Lobby().connections) live.emplace_back(id, connection.session);
    for (auto& [id, session] : live) {
      auto done = std::make_shared<std::promise<void>>();
      socketsClosed.push_back(done->get_future());
      session->Close(WebSocket::kCloseGoingAway, "server shutting down", [done] { done->set_value(); });
      // Kept until the pass is flushed: what OnClose sends the others may be staged for it too.
      s.Lobby().Forget(id);
      s.game->OnClose(id);
    }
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

namespace {
// Runs work on the outbox's strand and waits for a pass behind it: what it queued is out by then, and
// what it handed to other strands is posted.
void RunAndSettle(StrandOutbox& outbox, std::function<void()> work) {
  std::promise<void> done;
  outbox.Post(std::move(work));
  // Two hops: whatever work asked for is queued before the second.
  outbox.Post([&outbox, &done] { outbox.Post([&done] { done.set_value(); }); });
  done.get_future().get();
}
}  // namespace

GameStats Server::Stats() {
  Impl& s = *_impl;
  if (!s.running) return s.game ? s.game->Stats() : GameStats{};
  // What the lobby handed the room strands before (a player leaving), and what they handed back (the
  // room that emptied), is counted: the lobby, each room strand, then the lobby's answer.
  RunAndSettle(s.Lobby(), [] {});
  for (size_t k = 1; k < s.outboxes.size(); ++k) RunAndSettle(*s.outboxes[k], [] {});
  GameStats stats;
  RunAndSettle(s.Lobby(), [&] { stats = s.game->Stats(); });
  return stats;
}

void Server::TickNow() {
  Impl& s = *_impl;
  if (!s.running) return;
  // Each strand's timers as on their own turn, and what they queued and handed on is out.
  auto onStrand = RunAndSettle;
  onStrand(s.Lobby(), [&s] { s.game->Tick(); });
  for (size_t k = 1; k < s.outboxes.size(); ++k)
    onStrand(*s.outboxes[k], [&s, k] { s.game->TickRoomStrand(static_cast<int>(k) - 1); });
  onStrand(s.Lobby(), [] {});
}

}  // namespace BriskoServer
