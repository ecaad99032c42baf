#include "server/Server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <future>
#include <map>
#include <random>
#include <thread>

#include "net/ConnectionLimits.h"
#include "net/WebFiles.h"
#include "server/core/Log.h"
#include "server/core/Store.h"
#include "server/core/Wire.h"

// Sections: connections (HTTP then WebSocket), the transport the game writes to, the server itself.

namespace BriskoServer {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Requests whose target is longer than this are answered 414.
constexpr size_t kMaxRequestTargetBytes = 2048;
constexpr std::chrono::milliseconds kFirstAcceptPause{50};
constexpr std::chrono::milliseconds kLongestAcceptPause{1000};

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Out of descriptors or kernel memory: accepting again at once would only spin.
bool IsResourceShortage(const beast::error_code& ec) {
  if (ec.category() != boost::system::system_category()) return false;
  int e = ec.value();
  return e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM;
}

// --- connections ---

class WsSession : public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(Server::Impl& server, SessionId id, tcp::socket socket, ConnectionLimits::Slot slot)
      : _server(server), _id(id), _ws(std::move(socket)), _slot(std::move(slot)) {}
  void Accept(http::request<http::string_body> req);
  void Queue(std::string frame);
  void Close();
  SessionId Id() const { return _id; }

 private:
  void Read();
  void WriteNext();
  void Ended();

  Server::Impl& _server;
  SessionId _id;
  websocket::stream<beast::tcp_stream> _ws;
  ConnectionLimits::Slot _slot;
  beast::flat_buffer _buffer;
  std::deque<std::string> _out;
  bool _writing = false;
  bool _open = false;
  bool _ended = false;
  bool _dropped = false;  // too far behind: closing, nothing more is queued
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(Server::Impl& server, tcp::socket socket, ConnectionLimits::Slot slot)
      : _server(server), _stream(std::move(socket)), _slot(std::move(slot)) {}
  void Read();

 private:
  void OnRead(beast::error_code ec);
  // Answers a request that could not be read whole, then closes.
  void Refuse(http::status status, const char* text);
  void Write(bool keepAlive);
  void Drain();

  Server::Impl& _server;
  beast::tcp_stream _stream;
  ConnectionLimits::Slot _slot;
  beast::flat_buffer _buffer;
  std::optional<http::request_parser<http::string_body>> _parser;
  http::response<http::string_body> _response;
};

struct Server::Impl : GameTransport {
  explicit Impl(ServerOptions o) : options(std::move(o)) {}

  void Send(SessionId id, std::string frame) override {
    auto it = live.find(id);
    if (it != live.end()) it->second->Queue(std::move(frame));
  }
  void Close(SessionId id) override {
    // Closed from the loop, later: the game may be iterating its sessions when it asks.
    auto it = live.find(id);
    if (it != live.end()) asio::post(ioc, [session = it->second] { session->Close(); });
  }
  void Accept();
  void Admit(tcp::socket socket);
  // Accepting failed for lack of descriptors or memory: try again after a pause that grows.
  void PauseAccepting(const beast::error_code& ec);
  void ScheduleTick();

  ServerOptions options;
  asio::io_context ioc{1};
  std::shared_ptr<ConnectionLimits> limits;
  std::optional<tcp::acceptor> acceptor;
  std::optional<asio::steady_timer> acceptPause;
  std::chrono::milliseconds acceptPauseLength{0};
  std::optional<asio::steady_timer> tick;
  std::unique_ptr<Store> store;
  std::unique_ptr<Game> game;
  std::map<SessionId, std::shared_ptr<WsSession>> live;
  SessionId nextSession = 1;
  std::thread thread;
  bool running = false;
};

void HttpSession::Read() {
  _parser.emplace();
  _parser->header_limit(8 * 1024);
  _parser->body_limit(1024);
  _stream.expires_after(std::chrono::seconds(15));
  http::async_read(_stream, _buffer, *_parser,
                   [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
}

void HttpSession::OnRead(beast::error_code ec) {
  if (ec == http::error::header_limit) {
    // The parser holds the target once the request line is read: without it, the request line alone
    // overflowed, and a target that long gets its own answer.
    std::string_view target = _parser->get().target();
    if (target.empty() || target.size() > kMaxRequestTargetBytes) {
      Refuse(http::status::uri_too_long, "request target too long\n");
    } else {
      Refuse(http::status::request_header_fields_too_large, "request header too large\n");
    }
    return;
  }
  if (ec == http::error::body_limit) {
    Refuse(http::status::payload_too_large, "request body too large\n");
    return;
  }
  if (ec) return;  // the peer went away or sent something that is not HTTP
  http::request<http::string_body> req = _parser->release();
  if (req.target().size() > kMaxRequestTargetBytes) {
    Refuse(http::status::uri_too_long, "request target too long\n");
    return;
  }
  if (websocket::is_upgrade(req)) {
    _stream.expires_never();
    SessionId id = _server.nextSession++;
    auto ws = std::make_shared<WsSession>(_server, id, _stream.release_socket(), std::move(_slot));
    ws->Accept(std::move(req));
    return;
  }
  _response = ServeWebFile(_server.options.webRoot, req);
  Write(_response.keep_alive());
}

void HttpSession::Refuse(http::status status, const char* text) {
  _response = {};
  _response.version(11);
  _response.result(status);
  _response.set(http::field::server, "brisko-server");
  _response.set(http::field::content_type, "text/plain; charset=utf-8");
  _response.keep_alive(false);
  _response.body() = text;
  _response.prepare_payload();
  Write(false);
}

void HttpSession::Write(bool keepAlive) {
  http::async_write(_stream, _response,
                    [self = shared_from_this(), keepAlive](beast::error_code wec, size_t) {
                      if (wec) return;
                      if (!keepAlive) {
                        beast::error_code ignored;
                        self->_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                        self->Drain();
                        return;
                      }
                      self->Read();
                    });
}

// What the peer still sends is read and dropped for a moment: closing with unread bytes would reset
// the connection, and the peer could lose the answer before reading it.
void HttpSession::Drain() {
  _stream.expires_after(std::chrono::seconds(2));
  _buffer.clear();
  _stream.async_read_some(_buffer.prepare(4096), [self = shared_from_this()](beast::error_code ec, size_t) {
    if (!ec) self->Drain();
  });
}

void WsSession::Accept(http::request<http::string_body> req) {
  _ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  _ws.read_message_max(kMaxEnvelopeBytes + 2);
  _ws.binary(true);
  _ws.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
    if (ec) return;
    self->_open = true;
    self->_server.live[self->_id] = self;
    self->_server.game->OnOpen(self->_id);
    self->Read();
  });
}

void WsSession::Read() {
  _ws.async_read(_buffer, [self = shared_from_this()](beast::error_code ec, size_t) {
    if (ec) {
      self->Ended();
      return;
    }
    std::string frame = beast::buffers_to_string(self->_buffer.data());
    self->_buffer.consume(self->_buffer.size());
    if (!self->_ws.got_binary()) frame.clear();  // text frames are not part of the protocol
    self->_server.game->OnFrame(self->_id, frame);
    if (!self->_ended) self->Read();
  });
}

void WsSession::Queue(std::string frame) {
  if (!_open || _ended || _dropped) return;
  if (_out.size() >= _server.options.maxQueuedFrames) {
    LogWarning("session " + std::to_string(_id) + ": too far behind, closed");
    // Closed from the loop, later: the game is in the middle of sending and must not see the
    // connection end (and its player leave) under its feet.
    _dropped = true;
    asio::post(_server.ioc, [self = shared_from_this()] { self->Close(); });
    return;
  }
  _out.push_back(std::move(frame));
  if (!_writing) WriteNext();
}

void WsSession::WriteNext() {
  if (_out.empty() || _ended) {
    _writing = false;
    return;
  }
  _writing = true;
  _ws.async_write(asio::buffer(_out.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
    if (ec || self->_ended) {
      self->Ended();
      return;
    }
    self->_out.pop_front();
    self->WriteNext();
  });
}

void WsSession::Close() {
  if (_ended) return;
  beast::error_code ignored;
  beast::get_lowest_layer(_ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
  beast::get_lowest_layer(_ws).socket().close(ignored);
  Ended();
}

void WsSession::Ended() {
  if (_ended) return;
  _ended = true;
  // A write may still be in flight with the front frame as its buffer; the queue goes with the session.
  if (!_writing) _out.clear();
  auto self = shared_from_this();
  _server.live.erase(_id);
  if (_open && _server.game) _server.game->OnClose(_id);
}

// --- the server ---

void Server::Impl::Accept() {
  acceptor->async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
    if (IsResourceShortage(ec)) {
      PauseAccepting(ec);
      return;
    }
    acceptPauseLength = std::chrono::milliseconds(0);
    // Other failures (a peer that reset before it was accepted) concern that one connection only.
    if (!ec) Admit(std::move(socket));
    Accept();
  });
}

void Server::Impl::Admit(tcp::socket socket) {
  beast::error_code ec;
  tcp::endpoint peer = socket.remote_endpoint(ec);
  std::optional<ConnectionLimits::Slot> slot;
  if (!ec) slot = limits->TryAdmit(peer.address(), NowMs());
  if (!slot) {
    // Closed at once, with a reset rather than a lingering close, so that a flood ties nothing up.
    socket.set_option(asio::socket_base::linger(true, 0), ec);
    socket.close(ec);
    return;
  }
  // Small frames go out at once: waiting to coalesce them would add tens of milliseconds to a pick.
  socket.set_option(tcp::no_delay(true), ec);
  std::make_shared<HttpSession>(*this, std::move(socket), std::move(*slot))->Read();
}

void Server::Impl::PauseAccepting(const beast::error_code& ec) {
  acceptPauseLength = std::clamp(acceptPauseLength * 2, kFirstAcceptPause, kLongestAcceptPause);
  limits->NoteAcceptFailure(NowMs(), ec.message() + "; retrying every " +
                                         std::to_string(acceptPauseLength.count()) + " ms at most");
  acceptPause->expires_after(acceptPauseLength);
  acceptPause->async_wait([this](beast::error_code wec) {
    if (!wec && acceptor->is_open()) Accept();
  });
}

void Server::Impl::ScheduleTick() {
  tick->expires_after(std::chrono::milliseconds(options.tickMs));
  tick->async_wait([this](beast::error_code ec) {
    if (ec) return;
    game->Tick();
    ScheduleTick();
  });
}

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
  s.store = Store::Open(s.options.dbPath, error);
  if (!s.store) return 0;
  GameOptions game = s.options.game;
  game.seed = s.options.seed != 0
                  ? s.options.seed
                  : (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
  s.game = std::make_unique<Game>(game, *s.options.clock, *s.store, s);
  beast::error_code ec;
  auto address = asio::ip::make_address(s.options.address, ec);
  if (ec) {
    error = "bad listen address: " + s.options.address;
    return 0;
  }
  s.acceptor.emplace(s.ioc);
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
  uint16_t port = s.acceptor->local_endpoint().port();
  size_t budget = DescriptorBudget();
  size_t cap = s.options.maxConnections == 0 ? budget : std::min(s.options.maxConnections, budget);
  if (s.options.maxConnections > budget) {
    LogWarning("connection cap lowered from " + std::to_string(s.options.maxConnections) + " to " +
               std::to_string(budget) + ": the descriptor limit leaves no more");
  }
  s.limits = std::make_shared<ConnectionLimits>(cap, s.options.maxConnectionsPerAddress);
  s.acceptPause.emplace(s.ioc);
  s.tick.emplace(s.ioc);
  s.Accept();
  s.ScheduleTick();
  s.running = true;
  s.thread = std::thread([&s] { s.ioc.run(); });
  LogInfo("listening on " + s.options.address + ":" + std::to_string(port));
  return port;
}

void Server::Stop() {
  Impl& s = *_impl;
  if (!s.running) return;
  s.running = false;
  asio::post(s.ioc, [&s] {
    beast::error_code ignored;
    s.acceptor->close(ignored);
    s.acceptPause->cancel();
    s.tick->cancel();
    auto live = s.live;
    for (auto& [id, session] : live) session->Close();
    s.ioc.stop();
  });
  s.thread.join();
  s.live.clear();
}

ConnectionStats Server::Connections() const {
  return _impl->limits ? _impl->limits->Stats() : ConnectionStats{};
}

GameStats Server::Stats() {
  Impl& s = *_impl;
  if (!s.running) return s.game ? s.game->Stats() : GameStats{};
  std::promise<GameStats> result;
  asio::post(s.ioc, [&] { result.set_value(s.game->Stats()); });
  return result.get_future().get();
}

void Server::TickNow() {
  Impl& s = *_impl;
  if (!s.running) return;
  std::promise<void> done;
  asio::post(s.ioc, [&] {
    s.game->Tick();
    done.set_value();
  });
  done.get_future().get();
}

}  // namespace BriskoServer
