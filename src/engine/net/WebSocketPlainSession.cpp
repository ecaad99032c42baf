// The connection over plain TCP (ws://).

#include "net/WebSocketSession.h"

namespace Engine::WebSocketDetail {

std::shared_ptr<WebSocketConnection> MakePlainConnection(asio::io_context& io, std::shared_ptr<Shared> shared,
                                                         Address address) {
  return std::make_shared<Session<false>>(io, std::move(shared), std::move(address), nullptr);
}

}  // namespace Engine::WebSocketDetail
