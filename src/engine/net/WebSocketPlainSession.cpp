// The connection over plain TCP (ws://): from the address to the open WebSocket (its reads, writes and close are
// instantiated in WebSocketPlainTraffic.cpp).

#include "net/WebSocketSessionConnect.h"

namespace Engine::WebSocketDetail {

template Session<false>::Session(asio::io_context& io, std::shared_ptr<Shared> shared, Address address,
                                 std::unique_ptr<ssl::context> tls);
template void Session<false>::Start();
template void Session<false>::Close();
template void Session<false>::OnResolve(beast::error_code ec, tcp::resolver::results_type results);
template void Session<false>::OnConnect(beast::error_code ec, tcp::endpoint endpoint);
template void Session<false>::OnTlsHandshake(beast::error_code ec);
template void Session<false>::StartHandshake();
template void Session<false>::OnHandshake(beast::error_code ec);
template void Session<false>::Fail(const char* stage, beast::error_code ec);

std::shared_ptr<WebSocketConnection> MakePlainConnection(asio::io_context& io, std::shared_ptr<Shared> shared,
                                                         Address address) {
  return std::make_shared<Session<false>>(io, std::move(shared), std::move(address), nullptr);
}

}  // namespace Engine::WebSocketDetail
