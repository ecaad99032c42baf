// The test server's connection over plain TCP (ws://): the WebSocket accept.

#include "support/net/TestWebSocketSessionAccept.h"

namespace BriskoTestSupport::TestWebSocketDetail {

template void Session<false>::Accept();

}  // namespace BriskoTestSupport::TestWebSocketDetail
