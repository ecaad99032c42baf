#pragma once

// Session<Secure>: the WebSocket accept, after which the connection counts as open.

#include "support/net/TestWebSocketSession.h"

namespace BriskoTestSupport::TestWebSocketDetail {

template <bool Secure>
void Session<Secure>::Accept() {
  _ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  _ws.async_accept([self = this->shared_from_this()](beast::error_code ec) {
    if (ec) return;
    self->_open = true;
    self->_ws.binary(true);
    self->_state.Update([&] {
      ++self->_state.accepted;
      ++self->_state.open;
    });
    self->DoRead();
  });
}

}  // namespace BriskoTestSupport::TestWebSocketDetail
