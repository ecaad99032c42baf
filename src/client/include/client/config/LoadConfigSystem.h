#pragma once

#include "client/framework/BaseSystem.h"

namespace Brisko {

// Loads the configuration tables at boot, then the item and card pictures.
class LoadConfigSystem : public Velmora::Core::BaseSystem {};

}  // namespace Brisko
