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

// --- connections ---

class WsSession : public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(Server::Impl& server, SessionId id, tcp::socket socket)
      : _server(server), _id(id), _ws(std::move(socket)) {}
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
  beast::flat_buffer _buffer;
  std::deque<std::string> _out;
  bool _writing = false;
  bool _open = false;
  bool _ended = false;
  bool _dropped = false;  // too far behind: closing, nothing more is queued
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(Server::Impl& server, tcp::socket socket) : _server(server), _stream(std::move(socket)) {}
  void Read();

 private:
  void OnRead(beast::error_code ec);

  Server::Impl& _server;
  beast::tcp_stream _stream;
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
  void ScheduleTick();

  ServerOptions options;
  asio::io_context ioc{1};
  std::optional<tcp::acceptor> acceptor;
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
  if (ec) return;  // the peer went away or sent something that is not HTTP
  http::request<http::string_body> req = _parser->release();
  if (websocket::is_upgrade(req)) {
    _stream.expires_never();
    SessionId id = _server.nextSession++;
    auto ws = std::make_shared<WsSession>(_server, id, _stream.release_socket());
    ws->Accept(std::move(req));
    return;
  }
  _response = ServeWebFile(_server.options.webRoot, req);
  bool keepAlive = _response.keep_alive();
  http::async_write(_stream, _response,
                    [self = shared_from_this(), keepAlive](beast::error_code wec, size_t) {
                      if (wec || !keepAlive) {
                        beast::error_code ignored;
                        self->_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                        return;
                      }
                      self->Read();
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
    if (!ec) {
      // Small frames go out at once: waiting to coalesce them would add tens of milliseconds to a pick.
      beast::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      std::make_shared<HttpSession>(*this, std::move(socket))->Read();
    }
    Accept();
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
    s.tick->cancel();
    auto live = s.live;
    for (auto& [id, session] : live) session->Close();
    s.ioc.stop();
  });
  s.thread.join();
  s.live.clear();
}

GameStats Server::Stats() {
  Impl& s = *_impl;
  if (!s.running) return s.game ? s.game->Stats() : GameStats{};
  std::promise<GameStats> result;
  asio::post(s.ioc, [&] { result.set_value(s.game->Stats()); });
  return result.get_future().get();
}

}  // namespace BriskoServer
