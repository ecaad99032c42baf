#pragma once

#include "client/framework/BaseSystem.h"

namespace Velmora::Core {

// The device identity used for guest login. First in the boot list; reports at once.
class MetaInfo : public BaseSystem {};

}  // namespace Velmora::Core
