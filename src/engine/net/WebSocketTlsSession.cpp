// The connection over TLS (wss://): from the address to the open WebSocket (its reads, writes and close are
// instantiated in WebSocketTlsTraffic.cpp).

#include "net/WebSocketSessionConnect.h"

namespace Engine::WebSocketDetail {

template Session<true>::Session(asio::io_context& io, std::shared_ptr<Shared> shared, Address address,
                                 std::unique_ptr<ssl::context> tls);
template void Session<true>::Start();
template void Session<true>::Close();
template void Session<true>::OnResolve(beast::error_code ec, tcp::resolver::results_type results);
template void Session<true>::OnConnect(beast::error_code ec, tcp::endpoint endpoint);
template void Session<true>::OnTlsHandshake(beast::error_code ec);
template void Session<true>::StartHandshake();
template void Session<true>::OnHandshake(beast::error_code ec);
template void Session<true>::Fail(const char* stage, beast::error_code ec);

std::shared_ptr<WebSocketConnection> MakeTlsConnection(asio::io_context& io, std::shared_ptr<Shared> shared,
                                                       Address address, std::unique_ptr<ssl::context> tls) {
  return std::make_shared<Session<true>>(io, std::move(shared), std::move(address), std::move(tls));
}

}  // namespace Engine::WebSocketDetail
