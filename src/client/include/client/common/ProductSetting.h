#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "client/framework/SettingsAsset.h"

namespace Brisko {

// Identifiers and keys that belong to one deployment of the game rather than to its code, from the
// settings asset {"type": "ProductSetting", ...}. The keys are secrets: nothing logs them.
class ProductSetting : public Velmora::Core::SettingsAsset {
 public:
  static constexpr const char* TypeName = "ProductSetting";

  std::string WeChatAppId;      // "wx" + 16 lower-case hex digits
  std::string WeChatAppSecret;  // 32 lower-case hex digits
  std::string WebHost;          // scheme and host of the notice pages, without a trailing slash
  std::string MapServiceHost;   // scheme and host of the reverse-geocoding service
  std::string MapServiceKey;    // the geocoding service key (24 letters and digits)
  std::string TapClientId;      // the game's client id at TapTap (18 letters and digits)
  std::string TapClientToken;   // the game's client token at TapTap (40 letters and digits)
  std::string TapAppId;         // the game's TapTap application id (6 digits)
  std::string TapServerUrl;     // the TapTap cloud address assigned to the game

  // Reads the asset's document; absent fields stay empty. Null with the reason in *error when a
  // field is not text.
  static std::shared_ptr<ProductSetting> FromJson(const nlohmann::json& document, std::string* error);
};

}  // namespace Brisko
