/*
 * Sets up the stream for one accepted socket and starts it, going through a TLS handshake first
 * when Secure; a failed handshake leaves the connection uncounted.
 */
#pragma once

// Session<Secure>: construction and the TLS handshake.

#include "support/net/TestWebSocketSession.h"

namespace BriskoTestSupport::TestWebSocketDetail {

template <bool Secure>
Session<Secure>::Session(tcp::socket socket, ssl::context* tls, State& state, bool echo)
    : _ws(MakeStream(std::move(socket), tls)), _state(state), _echo(echo) {}

template <bool Secure>
void Session<Secure>::Start() {
  if constexpr (Secure) {
    _ws.next_layer().async_handshake(ssl::stream_base::server,
                                     [self = this->shared_from_this()](beast::error_code ec) {
                                       // The WebSocket upgrade travels inside the TLS stream, so
                                       // it has to wait for the handshake.
                                       if (!ec) self->Accept();
                                     });
  } else {
    Accept();
  }
}

}  // namespace BriskoTestSupport::TestWebSocketDetail
