#pragma once

#include <vector>

#include "client/framework/events/IEvent.h"

// The messages are only named here; the files that read them include protocol.pb.h.
namespace quarn {
class PBEndInfo;
}  // namespace quarn

namespace Brisko {

// Opens the result screen with the standings of the ended match, in the server's order.
struct BattleResultParams : Velmora::Core::Event::IShowEvent {
  std::vector<quarn::PBEndInfo> infos;
};

}  // namespace Brisko
