// The connection over TLS (wss://): reads, writes and the close handshake.

#include "net/WebSocketSessionTraffic.h"

namespace Engine::WebSocketDetail {

template void Session<true>::Write(std::vector<uint8_t> bytes);
template void Session<true>::DoRead();
template void Session<true>::OnRead(beast::error_code ec, size_t);
template void Session<true>::DoWrite();
template void Session<true>::OnWrite(beast::error_code ec, size_t);
template void Session<true>::StartClose();
template void Session<true>::OnClosed(beast::error_code ec);

}  // namespace Engine::WebSocketDetail
