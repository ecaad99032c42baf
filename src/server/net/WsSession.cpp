#include "net/WsSession.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <sys/socket.h>

#include "server/core/Log.h"
#include "server/core/Wire.h"

// Sections: start and reading, the game's side of writing, the writer, the end.

namespace BriskoServer {

namespace asio = boost::asio;
using WebSocket::ClientEvent;
using WebSocket::Opcode;

namespace {
// How long a close waits for the peer's close frame (or for a peer that does not read to take ours)
// before the socket is closed all the same.
constexpr std::chrono::milliseconds kCloseWait{1000};
// What a peer may still send while the close handshake runs; a peer that floods on is dropped at once.
constexpr size_t kMaxBytesWhileClosing = 16 * 1024;
// Pings answered at once, then per second: a client that checks its connection needs far fewer. Those
// beyond are not answered; after this many in a row the connection is closed.
constexpr int64_t kPingBurst = 10;
constexpr int64_t kPingsPerSecond = 2;
constexpr int32_t kIgnoredPingLimit = 50;
}  // namespace

WsSession::WsSession(Server::Impl& server, SessionId id, asio::ip::tcp::socket socket,
                     ConnectionLimits::Slot slot)
    : _server(server),
      _id(id),
      _socket(std::move(socket)),
      _slot(std::move(slot)),
      _reader(kMaxEnvelopeBytes + 2),
      _closeTimer(_socket.get_executor()),
      _pingTokens(kPingBurst * 1000),
      _pingRefillMs(SteadyMs()),
      _staged(server.outboxes.size()) {}

// --- start and reading ---

void WsSession::Start(std::string handshakeAnswer, std::string alreadyRead) {
  std::weak_ptr<WsSession> weak = shared_from_this();
  // A newer connection may take the place of this one until it logs in.
  _slot.SetEvictor([weak] {
    if (auto self = weak.lock()) self->Close(WebSocket::kCloseTryAgainLater, "server full");
  });
  boost::system::error_code ec;
  asio::ip::tcp::endpoint peer = _socket.remote_endpoint(ec);
  // Before the peer can see the upgrade: the game counts the connection's time from now.
  _server.Opened(shared_from_this(), peer.address());
  Push(handshakeAnswer, 0, true);
  if (!alreadyRead.empty()) {
    std::vector<ClientEvent> events;
    _reader.Feed(alreadyRead, events);
    Handle(events);
  }
  Read();
}

void WsSession::Read() {
  if (_ended) return;
  _socket.async_read_some(
      asio::buffer(_readBuffer),
      [self = shared_from_this()](const boost::system::error_code& ec, size_t n) { self->OnRead(ec, n); });
}

void WsSession::OnRead(const boost::system::error_code& ec, size_t bytes) {
  if (_ended) return;
  if (ec) {
    CloseNow();
    return;
  }
  if (_closing) {
    _bytesWhileClosing += bytes;
    if (_bytesWhileClosing > kMaxBytesWhileClosing) {
      CloseNow();
      return;
    }
  }
  std::vector<ClientEvent> events;
  _reader.Feed(std::string_view(_readBuffer.data(), bytes), events);
  Handle(events);
  Read();
}

void WsSession::Handle(std::vector<ClientEvent>& events) {
  std::vector<std::string> messages;
  for (ClientEvent& e : events) {
    if (_closing) {
      // Only the peer's close matters once ours is on its way: it completes the handshake.
      if (e.kind != ClientEvent::Kind::kClose) continue;
      _peerClosed = true;
      if (_closeWritten) {
        CloseNow();
        return;
      }
      continue;
    }
    switch (e.kind) {
      case ClientEvent::Kind::kMessage:
        // Text messages are not part of the protocol: the game sees an empty, malformed frame.
        if (!e.binary) e.payload.clear();
        messages.push_back(std::move(e.payload));
        break;
      case ClientEvent::Kind::kPing:
        AnswerPing(std::move(e.payload));
        break;
      case ClientEvent::Kind::kPong:
        break;
      case ClientEvent::Kind::kClose:
        // The peer's close is answered with its own code, and then the handshake is complete.
        ToGame(messages);
        _peerClosed = true;
        BeginClose(e.code >= 1000 && e.code < 5000 ? e.code : WebSocket::kCloseNormal, "", false);
        break;
      case ClientEvent::Kind::kError:
        // A breach of the protocol fails the connection: our close frame, and no waiting for the peer's.
        ToGame(messages);
        BeginClose(e.code, e.code == WebSocket::kCloseTooBig ? "message too big" : "protocol error", false);
        break;
    }
  }
  ToGame(messages);
}

void WsSession::ToGame(std::vector<std::string>& messages) {
  if (messages.empty()) return;
  _server.OnGame([server = &_server, id = _id, messages = std::move(messages)] {
    for (const std::string& m : messages) server->game->OnFrame(id, m);
  });
  messages.clear();
}

void WsSession::AnswerPing(std::string payload) {
  int64_t now = SteadyMs();
  _pingTokens = std::min(kPingBurst * 1000, _pingTokens + (now - _pingRefillMs) * kPingsPerSecond);
  _pingRefillMs = now;
  if (_pingTokens < 1000) {
    if (++_pingsIgnored == kIgnoredPingLimit) {
      _server.LogSession(_id, LogLevel::kWarning, "closed for a flood of pings");
      // A flood: no waiting for the peer's answer, which would only be more of it.
      BeginClose(WebSocket::kClosePolicy, "too many pings", false);
    }
    return;
  }
  _pingTokens -= 1000;
  // Only a run of unanswered pings is a flood; a peer a little over the rate now and then is not.
  _pingsIgnored = 0;
  // A peer that pings and never reads its pongs is as far behind as one that never reads a notice.
  if (TooFarBehind(1)) return;
  WebSocket::FrameHeader header = WebSocket::ServerFrameHeader(Opcode::kPong, payload.size());
  Push(std::string(header.View()) + payload, 1);
}

// --- the game's side of writing ---

bool WsSession::Stage(size_t strand, const std::string& payload) {
  std::vector<const std::string*>& staged = _staged[strand];
  staged.push_back(&payload);
  return staged.size() == 1;
}

void WsSession::Commit(size_t strand) {
  std::vector<const std::string*>& staged = _staged[strand];
  if (staged.empty()) return;
  if (TooFarBehind(staged.size())) {
    staged.clear();
    return;
  }
  bool schedule = false;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_dropped) {
      // Straight into the bytes of the next write: the frames' own buffers are not kept past the pass.
      size_t bytes = 0;
      for (const std::string* p : staged) bytes += p->size() + sizeof(WebSocket::FrameHeader::bytes);
      _outbox.reserve(_outbox.size() + bytes);
      for (const std::string* p : staged) {
        _outbox.append(WebSocket::ServerFrameHeader(Opcode::kBinary, p->size()).View());
        _outbox.append(*p);
      }
      _queued += staged.size();
      schedule = !_writeScheduled && !SendNow();
      _writeScheduled = _writeScheduled || schedule;
    }
  }
  staged.clear();
  if (schedule) ScheduleWrite();
}

// With the mutex held, no write in flight and the socket open (not _dropped: the close takes the mutex
// before it closes the descriptor): the calling strand writes what the socket takes at once, which
// spares the connection's strand a turn and the pool a wake-up per write. What the socket does not
// take, or an error, is left to the connection's writer.
bool WsSession::SendNow() {
  // Counted before the bytes leave, so that whoever receives them finds them counted; taken back when
  // they do not leave (the writer counts them then).
  _server.writes.fetch_add(1, std::memory_order_relaxed);
  _server.framesWritten.fetch_add(_queued, std::memory_order_relaxed);
  ssize_t n = ::send(_socket.native_handle(), _outbox.data(), _outbox.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  auto sent = n > 0 ? static_cast<size_t>(n) : 0;
  if (sent < _outbox.size()) {
    if (sent == 0) _server.writes.fetch_sub(1, std::memory_order_relaxed);
    _server.framesWritten.fetch_sub(_queued, std::memory_order_relaxed);
    _outbox.erase(0, sent);
    // The rest of a frame begun must follow, whatever a close drops.
    if (sent > 0) _keptBytes = _outbox.size();
    return false;
  }
  _outbox.clear();
  _keptBytes = 0;
  _queued = 0;
  return true;
}

bool WsSession::TooFarBehind(size_t more) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_dropped) return true;
    if (_queued + more <= _server.options.maxQueuedFrames) return false;
    _dropped = true;
  }
  _server.LogSession(_id, LogLevel::kWarning, "too far behind, closed");
  Close(WebSocket::kClosePolicy, "reading too slowly");
  return true;
}

void WsSession::Push(std::string_view bytes, size_t frames, bool handshake) {
  bool schedule = false;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_dropped) return;
    _outbox.append(bytes);
    if (handshake) _keptBytes = _outbox.size();
    _queued += frames;
    schedule = !_writeScheduled;
    _writeScheduled = true;
  }
  if (schedule) ScheduleWrite();
}

void WsSession::ScheduleWrite() {
  asio::post(_socket.get_executor(), [self = shared_from_this()] { self->Write(); });
}

// --- the writer ---

void WsSession::Write() {
  if (_ended) return;
  size_t frames = 0;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_outbox.empty()) {
      _writeScheduled = false;
      return;
    }
    _wire.clear();
    _wire.swap(_outbox);
    _keptBytes = 0;
    // Frames stop counting against the reader once they are in the write: when that write is done is
    // up to the scheduler, and a peer may already have read them and answered.
    frames = _queued;
    _queued = 0;
  }
  // Counted before the bytes leave, so that whoever receives them finds them counted.
  _server.writes.fetch_add(1, std::memory_order_relaxed);
  _server.framesWritten.fetch_add(frames, std::memory_order_relaxed);
  asio::async_write(
      _socket, asio::buffer(_wire),
      [self = shared_from_this()](const boost::system::error_code& ec, size_t) { self->OnWritten(ec); });
}

void WsSession::OnWritten(const boost::system::error_code& ec) {
  if (_ended) return;
  if (ec) {
    CloseNow();
    return;
  }
  bool more = false;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    more = !_outbox.empty();
    if (!more) _writeScheduled = false;
  }
  if (more) {
    Write();
    return;
  }
  if (!_closing) return;
  // Our close frame is out: nothing more will be sent.
  _closeWritten = true;
  if (_peerClosed || !_waitForPeer) {
    CloseNow();
    return;
  }
  boost::system::error_code ignored;
  _socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
}

// --- the end ---

void WsSession::Close(uint16_t code, std::string reason, std::function<void()> done) {
  asio::post(_socket.get_executor(),
             [self = shared_from_this(), code, reason = std::move(reason), done = std::move(done)] {
               if (done) self->_whenClosed.push_back(done);
               if (self->_ended) {
                 for (auto& f : std::exchange(self->_whenClosed, {})) f();
                 return;
               }
               self->BeginClose(code, reason, true);
             });
}

void WsSession::BeginClose(uint16_t code, const std::string& reason, bool waitForPeer) {
  if (_closing || _ended) return;
  _closing = true;
  _waitForPeer = waitForPeer;
  TellGame();
  std::string payload = WebSocket::ClosePayload(code, reason);
  WebSocket::FrameHeader header = WebSocket::ServerFrameHeader(Opcode::kClose, payload.size());
  bool schedule = false;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    // Frames still waiting are dropped for the close, but not the handshake's answer: a close may
    // come before the upgrade has been answered.
    _outbox.resize(_keptBytes);
    _outbox.append(header.View());
    _outbox.append(payload);
    _queued = 0;
    _dropped = true;
    schedule = !_writeScheduled;
    _writeScheduled = true;
  }
  if (schedule) ScheduleWrite();
  // A peer that answers neither the close nor reads it does not hold the socket for long.
  _closeTimer.expires_after(kCloseWait);
  _closeTimer.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
    if (!ec) self->CloseNow();
  });
}

void WsSession::TellGame() {
  if (_toldGame) return;
  _toldGame = true;
  // The game hears of the end before the peer can: whatever the peer asks after it sees the close
  // comes after the end.
  _server.Ended(_id);
}

void WsSession::CloseNow() {
  if (_ended) return;
  _ended = true;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _dropped = true;
    _outbox.clear();
  }
  TellGame();
  _closeTimer.cancel();
  boost::system::error_code ignored;
  _socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  _socket.close(ignored);
  for (auto& f : std::exchange(_whenClosed, {})) f();
}

}  // namespace BriskoServer
