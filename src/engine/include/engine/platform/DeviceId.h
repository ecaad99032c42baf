#pragma once

#include <optional>
#include <string>

namespace Engine {

// The platform's identifier of this device: on Linux the machine id (/etc/machine-id, else
// /var/lib/dbus/machine-id), trimmed. Empty when the platform has none.
class DeviceId {
 public:
  static std::string Get();
  // Replaces the platform's answer (tests, --platform stand-ins); nullopt restores it.
  static void SetOverride(std::optional<std::string> id);
};

}  // namespace Engine
