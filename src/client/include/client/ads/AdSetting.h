#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "client/framework/SettingsAsset.h"
#include "engine/sdk/AdSdkOptions.h"

namespace Brisko {

// How the game gets its rewarded videos, from the settings asset {"type": "AdSetting", ...}:
// "Mode" "video" (the ad SDK stand-in simulates the network) or "pc" (no videos; the menu grants
// vigor at a press), the rewarded-video slot id, and the simulated load and video times.
class AdSetting : public Velmora::Core::SettingsAsset {
 public:
  static constexpr const char* TypeName = "AdSetting";

  bool PcMode = false;
  std::string ExpressRewardAdId = "948000001";
  double LoadSeconds = 1.5;
  int VideoSeconds = 5;

  // The registered setting, or the defaults above (the missing asset is logged by the context).
  static std::shared_ptr<const AdSetting> Current();
  // Null with the reason in *error for a wrong type or a value out of range.
  static std::shared_ptr<AdSetting> FromJson(const nlohmann::json& document, std::string* error);
  Engine::AdSdkOptions SdkOptions() const;
};

}  // namespace Brisko
