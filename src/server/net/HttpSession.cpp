#include "net/HttpSession.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

#include "net/WsSession.h"
#include "server/net/WebFiles.h"
#include "server/net/WebSocketFrames.h"
#include "server/net/WebSocketHandshake.h"

namespace BriskoServer {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

void HttpSession::Run() {
  boost::asio::dispatch(_stream.get_executor(), [self = shared_from_this()] {
    std::weak_ptr<HttpSession> weak = self;
    // Until it logs in, a newer connection may take this one's place when the server is full.
    self->_slot.SetEvictor([weak] {
      if (auto session = weak.lock()) session->Close([] {});
    });
    // One deadline for the whole request, however slowly it arrives.
    self->_stream.expires_after(std::chrono::seconds(15));
    self->Read();
  });
}

void HttpSession::Close(std::function<void()> done) {
  boost::asio::post(_stream.get_executor(), [self = shared_from_this(), done = std::move(done)] {
    // After an upgrade the socket belongs to the WebSocket, which the game closes.
    self->_stream.close();
    done();
  });
}

void HttpSession::Read() {
  _stream.async_read_some(
      boost::asio::buffer(_readBuffer),
      [self = shared_from_this()](const boost::system::error_code& ec, size_t n) { self->OnRead(ec, n); });
}

void HttpSession::OnRead(const boost::system::error_code& ec, size_t bytes) {
  if (ec) return;  // the peer went away, or its time ran out
  Parsed(_reader.Feed(std::string_view(_readBuffer.data(), bytes)));
}

void HttpSession::Parsed(HttpRequestReader::Result result) {
  switch (result) {
    case HttpRequestReader::Result::kNeedMore:
      Read();
      return;
    case HttpRequestReader::Result::kBroken:
      return;  // not HTTP: closed without an answer
    case HttpRequestReader::Result::kRefused:
      Refuse(_reader.Refused().status, _reader.Refused().text);
      return;
    case HttpRequestReader::Result::kRequest:
      break;
  }
  Request req = _reader.Release();
  if (WebSocket::WantsUpgrade(req)) {
    Upgrade(req);
    return;
  }
  _response = ServeWebFile(_server.options.webRoot, req);
  Write(_response.keep_alive());
}

// The opening handshake of RFC 6455; the answer goes out as the connection's first bytes, ahead of any
// frame.
void HttpSession::Upgrade(const Request& req) {
  WebSocket::HandshakeAnswer answer = WebSocket::AnswerHandshake(req, _server.options.origins);
  if (!answer.accepted) {
    Refuse(answer.status, answer.text);
    return;
  }
  std::string alreadyRead = _reader.Rest();
  _stream.expires_never();
  SessionId id = _server.nextSession++;
  auto ws = std::make_shared<WsSession>(_server, id, _stream.release_socket(), std::move(_slot));
  ws->Start(std::move(answer.response), std::move(alreadyRead));
}

void HttpSession::Refuse(http::status status, const char* text) {
  _response = {};
  _response.version(11);
  _response.result(status);
  _response.set(http::field::server, "brisko-server");
  _response.set(http::field::content_type, "text/plain; charset=utf-8");
  _response.keep_alive(false);
  // The one version this server speaks, for a client that offered another.
  if (status == http::status::upgrade_required) _response.set(http::field::sec_websocket_version, "13");
  _response.body() = text;
  _response.prepare_payload();
  Write(false);
}

void HttpSession::Write(bool keepAlive) {
  http::async_write(_stream, _response,
                    [self = shared_from_this(), keepAlive](const boost::system::error_code& wec, size_t) {
                      if (wec) return;
                      if (!keepAlive) {
                        boost::system::error_code ignored;
                        self->_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                        // One deadline for the whole drain: a peer that keeps sending cannot extend it.
                        self->_stream.expires_after(std::chrono::seconds(2));
                        self->Drain();
                        return;
                      }
                      // The next request may already be held, behind the last one.
                      self->_stream.expires_after(std::chrono::seconds(15));
                      self->Parsed(self->_reader.Feed({}));
                    });
}

// What the peer still sends is read and dropped for a moment: closing with unread bytes would reset
// the connection, and the peer could lose the answer before reading it.
void HttpSession::Drain() {
  _drained.clear();
  _stream.async_read_some(_drained.prepare(4096),
                          [self = shared_from_this()](const boost::system::error_code& ec, size_t) {
                            if (!ec) self->Drain();
                          });
}

}  // namespace BriskoServer
