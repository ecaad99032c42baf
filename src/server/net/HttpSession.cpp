#include "net/HttpSession.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "net/WebFiles.h"
#include "net/WsSession.h"
#include "server/net/WebSocketFrames.h"

namespace BriskoServer {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

namespace {
// Requests whose target is longer than this are answered 414.
constexpr size_t kMaxRequestTargetBytes = 2048;
}  // namespace

void HttpSession::Run() {
  boost::asio::dispatch(_stream.get_executor(), [self = shared_from_this()] { self->Read(); });
}

void HttpSession::Close(std::function<void()> done) {
  boost::asio::post(_stream.get_executor(), [self = shared_from_this(), done = std::move(done)] {
    // After an upgrade the socket belongs to the WebSocket, which the game closes.
    self->_stream.close();
    done();
  });
}

void HttpSession::Read() {
  _parser.emplace();
  _parser->header_limit(8 * 1024);
  _parser->body_limit(1024);
  _stream.expires_after(std::chrono::seconds(15));
  http::async_read(
      _stream, _buffer, *_parser,
      [self = shared_from_this()](const boost::system::error_code& ec, size_t) { self->OnRead(ec); });
}

void HttpSession::OnRead(const boost::system::error_code& ec) {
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
  Request req = _parser->release();
  if (req.target().size() > kMaxRequestTargetBytes) {
    Refuse(http::status::uri_too_long, "request target too long\n");
    return;
  }
  if (beast::websocket::is_upgrade(req)) {
    Upgrade(req);
    return;
  }
  _response = ServeWebFile(_server.options.webRoot, req);
  Write(_response.keep_alive());
}

// The opening handshake of RFC 6455: version 13 and a key; the answer goes out as the connection's
// first bytes, ahead of any frame.
void HttpSession::Upgrade(const Request& req) {
  if (req[http::field::sec_websocket_version] != "13") {
    Refuse(http::status::upgrade_required, "WebSocket version 13 only\n");
    return;
  }
  std::optional<std::string> accept = WebSocket::AcceptKey(req[http::field::sec_websocket_key]);
  if (!accept) {
    Refuse(http::status::bad_request, "bad WebSocket key\n");
    return;
  }
  std::string answer =
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Accept: " +
      *accept + "\r\nServer: brisko-server\r\n\r\n";
  std::string alreadyRead = beast::buffers_to_string(_buffer.data());
  _stream.expires_never();
  SessionId id = _server.nextSession++;
  auto ws = std::make_shared<WsSession>(_server, id, _stream.release_socket(), std::move(_slot));
  ws->Start(std::move(answer), std::move(alreadyRead));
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
                      self->Read();
                    });
}

// What the peer still sends is read and dropped for a moment: closing with unread bytes would reset
// the connection, and the peer could lose the answer before reading it.
void HttpSession::Drain() {
  _buffer.clear();
  _stream.async_read_some(_buffer.prepare(4096),
                          [self = shared_from_this()](const boost::system::error_code& ec, size_t) {
                            if (!ec) self->Drain();
                          });
}

}  // namespace BriskoServer
