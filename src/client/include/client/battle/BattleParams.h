#pragma once

#include "client/framework/events/IEvent.h"

namespace Brisko {

// Opens the battle screen. The client always passes false and nothing reads it.
struct BattleParams : Velmora::Core::Event::IShowEvent {
  bool StartGame = false;
};

}  // namespace Brisko
