#pragma once

#include "client/framework/BaseSystem.h"

namespace Velmora::Core::UI {

// Owns the UI root and the list of open screens.
class UISystem : public BaseSystem {
 public:
  static UISystem* Instance();
};

}  // namespace Velmora::Core::UI
