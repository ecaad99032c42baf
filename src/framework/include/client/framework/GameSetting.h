#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "client/framework/SettingsAsset.h"

namespace Velmora::Core {

// The game's deployment settings, from the settings asset {"type": "GameSetting", ...}.
class GameSetting : public SettingsAsset {
 public:
  static constexpr const char* TypeName = "GameSetting";

  std::string Server;    // WebSocket address of the game server; "embedded" starts the built-in one
  std::string FakeUUID;  // appended to the device identity before hashing, when set
  bool Dev = false;      // not read by the game
  std::string Version;   // the client version shown to the player

  // Reads the asset's document; absent fields keep their defaults. Null with the reason in *error
  // when a field has the wrong type.
  static std::shared_ptr<GameSetting> FromJson(const nlohmann::json& document, std::string* error);
};

}  // namespace Velmora::Core
