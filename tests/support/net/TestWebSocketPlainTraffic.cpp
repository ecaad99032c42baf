// The test server's connection over plain TCP (ws://): reads, writes and close.

#include "support/net/TestWebSocketSessionTraffic.h"

namespace BriskoTestSupport::TestWebSocketDetail {

template void Session<false>::Send(TestWebSocketServer::Frame bytes);
template void Session<false>::Close();
template void Session<false>::DoRead();
template void Session<false>::OnRead(beast::error_code ec);
template void Session<false>::DoWrite();

}  // namespace BriskoTestSupport::TestWebSocketDetail
