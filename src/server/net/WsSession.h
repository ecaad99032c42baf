#pragma once

// One WebSocket connection after its upgrade: reads client frames on its own strand and hands whole
// messages to the game; writes what the game queued in one turn as one gathered write; and ends with
// a close frame that tells the peer why, whoever ends it.

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "net/ServerImpl.h"
#include "server/net/ConnectionLimits.h"
#include "server/net/WebSocketFrames.h"

namespace BriskoServer {

class WsSession : public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(Server::Impl& server, SessionId id, boost::asio::ip::tcp::socket socket,
            ConnectionLimits::Slot slot);
  SessionId Id() const { return _id; }
  // The peer's address as the per-address limits count it.
  std::string Address() const { return _slot.CountedAddress(); }

  // Sends the handshake's answer, tells the game and starts reading; alreadyRead holds bytes that
  // came after the upgrade request in the same read.
  void Start(std::string handshakeAnswer, std::string alreadyRead);

  // On the strand of outbox `strand`: keeps a frame (which that outbox keeps alive) for the end of the
  // strand's pass; true when it is the pass's first for this connection.
  bool Stage(size_t strand, const std::string& payload);
  // The same strand: hands the pass's frames to the writer as one piece; a reader too far behind is
  // closed instead.
  void Commit(size_t strand);
  // Game strand: the connection logged in, so it keeps its place when the server is full.
  void Proven() { _slot.Proven(); }
  // Any thread: ends the connection with a close frame of this code and reason; the game hears of the
  // end at once, the socket closes once the peer answers (or after a short wait). done, when given,
  // runs on the connection's strand once the socket is closed.
  void Close(uint16_t code, std::string reason, std::function<void()> done = {});

 private:
  void Read();
  void OnRead(const boost::system::error_code& ec, size_t bytes);
  void Handle(std::vector<WebSocket::ClientEvent>& events);
  void ToGame(std::vector<std::string>& messages);
  // A ping's answer, unless the peer pings far more often than anyone needs.
  void AnswerPing(std::string payload);
  // Any thread: whether more frames would put the connection too far behind; if so it is closed.
  bool TooFarBehind(size_t more);
  // Any thread: the bytes of `frames` frames into the outbox, and a write scheduled when none is; the
  // handshake's answer is no frame, and a close does not drop it.
  void Push(std::string_view bytes, size_t frames, bool handshake = false);
  void ScheduleWrite();
  // The outbox straight to the socket, without waiting; true when all of it went.
  bool SendNow();
  // Connection's strand: the close frame replaces whatever still waits; waitForPeer keeps reading for
  // the peer's close frame before the socket closes.
  void BeginClose(uint16_t code, const std::string& reason, bool waitForPeer);
  void Write();
  void OnWritten(const boost::system::error_code& ec);
  void TellGame();
  void CloseNow();

  Server::Impl& _server;
  const SessionId _id;
  boost::asio::ip::tcp::socket _socket;
  ConnectionLimits::Slot _slot;

  // The connection's strand only.
  WebSocket::ClientFrameReader _reader;
  std::array<char, 16 * 1024> _readBuffer{};
  std::string _wire;  // the bytes of the write in flight
  boost::asio::steady_timer _closeTimer;
  std::vector<std::function<void()>> _whenClosed;
  int64_t _pingTokens = 0;  // thousandths of a ping
  int64_t _pingRefillMs = 0;
  int32_t _pingsIgnored = 0;
  size_t _bytesWhileClosing = 0;
  bool _closing = false;  // our close frame is queued: nothing else is sent or handed on
  bool _closeWritten = false;
  bool _waitForPeer = false;  // after our close frame, read on until the peer's close or its end
  bool _peerClosed = false;
  bool _toldGame = false;
  bool _ended = false;

  // _staged[i] belongs to the strand of outbox i: the frames of its pass so far.
  std::vector<std::vector<const std::string*>> _staged;

  std::mutex _mutex;  // guards what follows, shared by the strands and the connection's
  std::string _outbox;  // the bytes of whole frames, waiting behind the write in flight
  // The outbox begins with bytes a close must not drop (the handshake's answer, or the rest of a frame
  // partly sent), this many.
  size_t _keptBytes = 0;
  size_t _queued = 0;  // frames in the outbox
  bool _writeScheduled = false;
  bool _dropped = false;  // closing: nothing more is queued
};

}  // namespace BriskoServer
