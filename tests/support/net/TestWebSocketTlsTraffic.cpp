// The test server's connection over TLS (wss://): reads, writes and close.

#include "support/net/TestWebSocketSessionTraffic.h"

namespace BriskoTestSupport::TestWebSocketDetail {

template void Session<true>::Send(TestWebSocketServer::Frame bytes);
template void Session<true>::Close();
template void Session<true>::DoRead();
template void Session<true>::OnRead(beast::error_code ec);
template void Session<true>::DoWrite();

}  // namespace BriskoTestSupport::TestWebSocketDetail
