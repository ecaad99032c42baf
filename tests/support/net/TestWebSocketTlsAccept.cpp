// The test server's connection over TLS (wss://): the WebSocket accept.

#include "support/net/TestWebSocketSessionAccept.h"

namespace BriskoTestSupport::TestWebSocketDetail {

template void Session<true>::Accept();

}  // namespace BriskoTestSupport::TestWebSocketDetail
