// The test server's connection over plain TCP (ws://): construction and handshake (its accept, its
// reads, writes and close are instantiated in files of their own).

#include "support/net/TestWebSocketSessionOpen.h"

namespace BriskoTestSupport::TestWebSocketDetail {

template Session<false>::Session(tcp::socket socket, ssl::context* tls, State& state, bool echo);
template void Session<false>::Start();

std::shared_ptr<SessionBase> MakePlainSession(tcp::socket socket, State& state, bool echo) {
  return std::make_shared<Session<false>>(std::move(socket), nullptr, state, echo);
}

}  // namespace BriskoTestSupport::TestWebSocketDetail
