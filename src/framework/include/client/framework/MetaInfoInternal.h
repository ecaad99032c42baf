#pragma once

#include <string>

namespace Velmora::Core {

// The platform side of the device identity.
class MetaInfoInternal {
 public:
  // The platform's device identifier; when it has none, a new random GUID on every call.
  static std::string UUID();
};

}  // namespace Velmora::Core
