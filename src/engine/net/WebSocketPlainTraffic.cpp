// The connection over plain TCP (ws://): reads, writes and the close handshake.

#include "net/WebSocketSessionTraffic.h"

namespace Engine::WebSocketDetail {

template void Session<false>::Write(std::vector<uint8_t> bytes);
template void Session<false>::DoRead();
template void Session<false>::OnRead(beast::error_code ec, size_t);
template void Session<false>::DoWrite();
template void Session<false>::OnWrite(beast::error_code ec, size_t);
template void Session<false>::StartClose();
template void Session<false>::OnClosed(beast::error_code ec);

}  // namespace Engine::WebSocketDetail
