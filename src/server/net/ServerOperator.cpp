// The operator pages' numbers, taken in the lobby, where the directory of rooms, the counters and the
// store live.

#include <boost/asio/post.hpp>

#include "net/ServerImpl.h"
#include "server/core/Log.h"

namespace BriskoServer {

void Server::Impl::Operator(std::function<void(const OperatorSnapshot&)> done) {
  Lobby().Post([this, done = std::move(done)] {
    OperatorSnapshot s;
    s.game = game->Stats();
    s.connections = limits ? limits->Stats() : ConnectionStats{};
    s.storeUp = store->Reachable();
    s.store = store->Stats();
    s.picksPerSecond = pickRate.PerSecond();
    s.errors = ErrorsLogged();
    done(s);
  });
}

}  // namespace BriskoServer
