#pragma once

#include "client/framework/update_loop/NetworkUpdateStage.h"

namespace Velmora::Core {

// Something called at fixed points of every frame, once per stage it is registered for.
class INetworkUpdateSystem {
 public:
  virtual ~INetworkUpdateSystem() = default;
  virtual void NetworkUpdate(NetworkUpdateStage stage) = 0;
};

}  // namespace Velmora::Core
