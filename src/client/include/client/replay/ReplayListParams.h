#pragma once

#include <vector>

#include "client/framework/events/IEvent.h"
#include "protocol.pb.h"

namespace Brisko {

// Opens the list of recent matches with the server's answer, newest first.
struct ReplayListParams : Velmora::Core::Event::IShowEvent {
  std::vector<quarn::PBReplayInfo> replays;
};

}  // namespace Brisko
