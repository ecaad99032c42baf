// The test server's connection over TLS (wss://): construction and handshake (its accept, its
// reads, writes and close are instantiated in files of their own).

#include "support/net/TestWebSocketSessionOpen.h"

namespace BriskoTestSupport::TestWebSocketDetail {

template Session<true>::Session(tcp::socket socket, ssl::context* tls, State& state, bool echo);
template void Session<true>::Start();

std::shared_ptr<SessionBase> MakeTlsSession(tcp::socket socket, ssl::context& tls, State& state, bool echo) {
  return std::make_shared<Session<true>>(std::move(socket), &tls, state, echo);
}

}  // namespace BriskoTestSupport::TestWebSocketDetail
