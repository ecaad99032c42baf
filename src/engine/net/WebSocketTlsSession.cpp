// The connection over TLS (wss://).

#include "net/WebSocketSession.h"

namespace Engine::WebSocketDetail {

std::shared_ptr<WebSocketConnection> MakeTlsConnection(asio::io_context& io, std::shared_ptr<Shared> shared,
                                                       Address address, std::unique_ptr<ssl::context> tls) {
  return std::make_shared<Session<true>>(io, std::move(shared), std::move(address), std::move(tls));
}

}  // namespace Engine::WebSocketDetail
