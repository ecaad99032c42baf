#include "net/WsSession.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include "server/core/Log.h"
#include "server/core/Wire.h"

// Sections: start and reading, the game's side of writing, the writer, the end.

namespace BriskoServer {

namespace asio = boost::asio;
using WebSocket::ClientEvent;
using WebSocket::Opcode;

WsSession::WsSession(Server::Impl& server, SessionId id, asio::ip::tcp::socket socket,
                     ConnectionLimits::Slot slot)
    : _server(server),
      _id(id),
      _socket(std::move(socket)),
      _slot(std::move(slot)),
      _reader(kMaxEnvelopeBytes + 2) {}

// --- start and reading ---

void WsSession::Start(std::string handshakeAnswer, std::string alreadyRead) {
  std::vector<Outgoing> answer(1);
  answer[0].payload = std::make_shared<const std::string>(std::move(handshakeAnswer));
  Push(std::move(answer));
  _server.Opened(shared_from_this());
  if (!alreadyRead.empty()) {
    std::vector<ClientEvent> events;
    _reader.Feed(alreadyRead, events);
    Handle(events);
  }
  Read();
}

void WsSession::Read() {
  if (_stopReading || _ended) return;
  _socket.async_read_some(
      asio::buffer(_readBuffer),
      [self = shared_from_this()](const boost::system::error_code& ec, size_t n) { self->OnRead(ec, n); });
}

void WsSession::OnRead(const boost::system::error_code& ec, size_t bytes) {
  if (ec) {
    CloseNow();
    return;
  }
  std::vector<ClientEvent> events;
  _reader.Feed(std::string_view(_readBuffer.data(), bytes), events);
  Handle(events);
  Read();
}

void WsSession::Handle(std::vector<ClientEvent>& events) {
  std::vector<std::string> messages;
  for (ClientEvent& e : events) {
    switch (e.kind) {
      case ClientEvent::Kind::kMessage:
        // Text messages are not part of the protocol: the game sees an empty, malformed frame.
        if (!e.binary) e.payload.clear();
        messages.push_back(std::move(e.payload));
        break;
      case ClientEvent::Kind::kPing:
        SendControl(Opcode::kPong, std::move(e.payload));
        break;
      case ClientEvent::Kind::kPong:
        break;
      case ClientEvent::Kind::kClose:
      case ClientEvent::Kind::kError: {
        // The peer's close is answered with its own code; a breach of the protocol with ours.
        uint16_t code = e.code >= 1000 && e.code < 5000 ? e.code : WebSocket::kCloseNormal;
        SendControl(Opcode::kClose, {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
        _stopReading = true;
        break;
      }
    }
    if (_stopReading) break;
  }
  if (messages.empty()) return;
  _server.OnGame([server = &_server, id = _id, messages = std::move(messages)] {
    for (const std::string& m : messages) server->game->OnFrame(id, m);
  });
}

void WsSession::SendControl(Opcode opcode, std::string payload) {
  std::vector<Outgoing> frame(1);
  frame[0].header = WebSocket::ServerFrameHeader(opcode, payload.size());
  frame[0].payload = std::make_shared<const std::string>(std::move(payload));
  bool close = opcode == Opcode::kClose;
  if (close) {
    _closeAfterWrite = true;
  } else if (TooFarBehind(1)) {
    // A peer that pings and never reads its pongs is as far behind as one that never reads a notice.
    return;
  }
  Push(std::move(frame), close);
}

// --- the game's side of writing ---

bool WsSession::Stage(SharedFrame frame) {
  Outgoing o;
  o.header = WebSocket::ServerFrameHeader(Opcode::kBinary, frame->size());
  o.payload = std::move(frame);
  _staged.push_back(std::move(o));
  return _staged.size() == 1;
}

void WsSession::Commit() {
  std::vector<Outgoing> frames;
  frames.swap(_staged);
  if (!TooFarBehind(frames.size())) Push(std::move(frames));
}

bool WsSession::TooFarBehind(size_t more) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_dropped) return true;
    if (_queued + more <= _server.options.maxQueuedFrames) return false;
    _dropped = true;
  }
  LogWarning("session " + std::to_string(_id) + ": too far behind, closed");
  Close();
  return true;
}

void WsSession::Push(std::vector<Outgoing> frames, bool last) {
  bool schedule = false;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_dropped) return;
    _queued += frames.size();
    for (Outgoing& o : frames) _outbox.push_back(std::move(o));
    schedule = !_writeScheduled;
    _writeScheduled = true;
    // Nothing may follow a close frame.
    _dropped = last;
  }
  if (schedule) asio::post(_socket.get_executor(), [self = shared_from_this()] { self->Write(); });
}

// --- the writer ---

void WsSession::Write() {
  if (_ended) return;
  std::vector<Outgoing> frames;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_outbox.empty()) {
      _writeScheduled = false;
      return;
    }
    frames.swap(_outbox);
    // Frames stop counting against the reader once they are in the write: when that write is done is
    // up to the scheduler, and a peer may already have read them and answered.
    _queued -= frames.size();
  }
  // One contiguous copy: small frames cost less to copy than to send in separate pieces.
  _wire.clear();
  for (const Outgoing& o : frames) {
    _wire.append(o.header.View());
    _wire.append(*o.payload);
  }
  // Counted before the bytes leave, so that whoever receives them finds them counted.
  _server.writes.fetch_add(1, std::memory_order_relaxed);
  _server.framesWritten.fetch_add(frames.size(), std::memory_order_relaxed);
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
  if (_closeAfterWrite && !more) {
    CloseNow();
    return;
  }
  if (more) Write();
}

// --- the end ---

void WsSession::Close(std::function<void()> done) {
  asio::post(_socket.get_executor(), [self = shared_from_this(), done = std::move(done)] {
    self->CloseNow();
    if (done) done();
  });
}

void WsSession::CloseNow() {
  if (_ended) return;
  _ended = true;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _dropped = true;
    _outbox.clear();
  }
  // The game hears of the end before the peer can: whatever the peer asks after it sees the close
  // comes after the end.
  _server.Ended(_id);
  boost::system::error_code ignored;
  _socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  _socket.close(ignored);
}

}  // namespace BriskoServer
