#pragma once

#include <vector>

#include "client/framework/events/IEvent.h"
#include "protocol.pb.h"

namespace Brisko {

// Opens the result screen with the standings of the ended match, in the server's order.
struct BattleResultParams : Velmora::Core::Event::IShowEvent {
  std::vector<quarn::PBEndInfo> infos;
};

}  // namespace Brisko
