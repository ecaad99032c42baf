#pragma once

#include "client/framework/BaseSystem.h"

namespace Brisko {

// All server traffic passes through here.
class SocketSystem : public Velmora::Core::BaseSystem {
 public:
  static SocketSystem* Instance();
};

}  // namespace Brisko
