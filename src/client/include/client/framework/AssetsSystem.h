#pragma once

#include "client/framework/BaseSystem.h"

namespace Velmora::Core {

// Makes the asset catalogue ready and loads the settings assets. Never registered (UseOnce).
class AssetsSystem : public BaseSystem {
 public:
  AssetsSystem() { _useOnce = true; }
};

}  // namespace Velmora::Core
