#pragma once

#include <optional>
#include <string>

namespace Engine {

// The platform's identifier of this device for this application. On Linux it is derived from the
// machine id (/etc/machine-id, else /var/lib/dbus/machine-id): the machine id itself must not leave
// the machine, so, as systemd recommends, the game uses a keyed hash of it with an application key
// (32 lower-case hex digits, stable on one machine, unrelated across applications). Empty when the
// platform has none.
class DeviceId {
 public:
  static std::string Get();
  // The application-specific identifier derived from a machine id (empty for an empty one).
  static std::string ForApplication(const std::string& machineId);
  // Replaces the platform's answer (tests, --platform stand-ins); nullopt restores it.
  static void SetOverride(std::optional<std::string> id);
};

}  // namespace Engine
