/*
 * Takes a connection from a host name to an open WebSocket as a chain of asynchronous steps, each
 * started by the completion handler of the one before. A plain stream goes from the TCP connect
 * straight to the WebSocket handshake, while a TLS stream does its own handshake in between. An
 * error in a step ends the chain through Fail, and success publishes the open state and starts
 * reading. Each pending handler holds a shared_ptr to the session, which keeps it alive until the
 * handler has run.
 */
#pragma once

// Session<Secure>: construction, resolve, connect, the TLS and WebSocket handshakes, and the
// close of an attempt still connecting.

#include "net/WebSocketSession.h"

namespace Engine::WebSocketDetail {

template <bool Secure>
Session<Secure>::Session(asio::io_context& io, std::shared_ptr<Shared> shared, Address address,
                         std::unique_ptr<ssl::context> tls)
    : _shared(std::move(shared)),
      _address(std::move(address)),
      _tls(std::move(tls)),
      _resolver(io.get_executor()),
      _ws(MakeStream(_resolver.get_executor(), _tls.get())) {}

template <bool Secure>
void Session<Secure>::Start() {
  // shared_from_this needs a shared_ptr that already owns the session, so this cannot move into
  // the constructor.
  _resolver.async_resolve(_address.host, _address.port,
                          beast::bind_front_handler(&Session::OnResolve, this->shared_from_this()));
}

template <bool Secure>
void Session<Secure>::Close() {
  if (_ended || _closeRequested) return;
  _closeRequested = true;
  if (!_opened) {
    // Still connecting: abort the attempt; the pending handlers end with operation_aborted.
    _resolver.cancel();
    CutSocket();
    // End sets _ended, so aborted handlers that run later return at once and report no second end.
    End(WebSocketState::Closed, Notification{Notification::Kind::kClose, {}, kNormalClosure, {}});
    return;
  }
  _shared->state = WebSocketState::Closing;
  // With messages still queued or being written, the close handshake must wait its turn behind
  // them.
  if (!_writing && _writes.empty()) StartClose();
}

template <bool Secure>
void Session<Secure>::OnResolve(beast::error_code ec, tcp::resolver::results_type results) {
  if (_ended) return;
  if (ec) return Fail("resolve", ec);
  // The ten seconds begin here, so they do not limit the name lookup.
  beast::get_lowest_layer(_ws).expires_after(kConnectTimeout);
  beast::get_lowest_layer(_ws).async_connect(
      results, beast::bind_front_handler(&Session::OnConnect, this->shared_from_this()));
}

template <bool Secure>
void Session<Secure>::OnConnect(beast::error_code ec, tcp::endpoint endpoint) {
  if (_ended) return;
  if (ec) return Fail("connect", ec);
  // An IPv6 literal goes back into brackets, or its colons would run into the port.
  const bool ipv6Literal = _address.host.find(':') != std::string::npos;
  // Host "::1" connected on port 9000 gives "[::1]:9000".
  _hostHeader =
      (ipv6Literal ? '[' + _address.host + ']' : _address.host) + ':' + std::to_string(endpoint.port());
  if constexpr (Secure) {
    // Names are sent for virtual hosting; addresses may not be (RFC 6066).
    if (!IsIpAddress(_address.host) &&
        !SSL_set_tlsext_host_name(_ws.next_layer().native_handle(), _address.host.c_str())) {
      return Fail("tls",
                  beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
    }
    // Both settings must precede the handshake, which then fails if the certificate chain does not
    // verify or the certificate does not match the host.
    _ws.next_layer().set_verify_mode(ssl::verify_peer);
    _ws.next_layer().set_verify_callback(ssl::host_name_verification(_address.host));
    beast::get_lowest_layer(_ws).expires_after(kConnectTimeout);
    _ws.next_layer().async_handshake(
        ssl::stream_base::client,
        beast::bind_front_handler(&Session::OnTlsHandshake, this->shared_from_this()));
  } else {
    StartHandshake();
  }
}

template <bool Secure>
void Session<Secure>::OnTlsHandshake(beast::error_code ec) {
  if (_ended) return;
  if (ec) return Fail("tls handshake", ec);
  StartHandshake();
}

template <bool Secure>
void Session<Secure>::StartHandshake() {
  // From here the websocket stream's own timeouts apply.
  beast::get_lowest_layer(_ws).expires_never();
  _ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
  _ws.set_option(websocket::stream_base::decorator(
      [](websocket::request_type& req) { req.set(beast::http::field::user_agent, "Brisko"); }));
  _ws.async_handshake(_hostHeader, _address.target,
                      beast::bind_front_handler(&Session::OnHandshake, this->shared_from_this()));
}

template <bool Secure>
void Session<Secure>::OnHandshake(beast::error_code ec) {
  if (_ended) return;
  if (ec) return Fail("handshake", ec);
  _opened = true;
  _ws.binary(true);
  _shared->state = _closeRequested ? WebSocketState::Closing : WebSocketState::Open;
  // The state is stored first, so an owner that takes this notice no longer reads Connecting.
  _shared->Push(Notification{Notification::Kind::kOpen, {}, 0, {}});
  DoRead();
  if (!_writes.empty())
    DoWrite();
  else if (_closeRequested)
    StartClose();
}

template <bool Secure>
void Session<Secure>::Fail(const char* stage, beast::error_code ec) {
  if (_ended) return;
  CutSocket();
  // The text joins stage and reason, as in "connect: " plus the system's message.
  End(WebSocketState::Closed,
      Notification{Notification::Kind::kError, std::string(stage) + ": " + ec.message(), 0, {}});
}

}  // namespace Engine::WebSocketDetail
