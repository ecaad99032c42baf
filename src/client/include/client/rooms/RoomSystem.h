#pragma once

#include "client/framework/BaseSystem.h"

namespace Brisko {

// Private rooms: create and join.
class RoomSystem : public Velmora::Core::BaseSystem {
 public:
  static RoomSystem* Instance();
};

}  // namespace Brisko
