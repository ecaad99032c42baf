#pragma once

#include <string>

#include "client/framework/BaseSystem.h"

namespace Velmora::Core {

// The device identity used for guest login. First in the boot list; reports at once.
class MetaInfo : public BaseSystem {
 public:
  // MD5 (32 lower-case hex digits) of the device identifier followed by GameSetting.FakeUUID.
  std::string UUID() const;
  // GameSetting.Version (empty when the setting is missing).
  std::string Version() const;
};

}  // namespace Velmora::Core
