#pragma once

#include "client/ads/CsjADMain.h"
#include "engine/sdk/IRewardVideoAdListener.h"

namespace Brisko {

// Hears how a rewarded-video load went; sets the loaded video up with its listeners and owns the
// reward handler they call.
class CsjADMain::RewardVideoAdListener final : public Engine::IRewardVideoAdListener,
                                               public std::enable_shared_from_this<RewardVideoAdListener> {
 public:
  explicit RewardVideoAdListener(CsjADMain* owner) : _owner(owner) {}

  void OnError(int code, const std::string& message) override;
  void OnRewardVideoAdLoad(std::shared_ptr<Engine::RewardVideoAd> ad) override;
  void OnRewardVideoCached() override;
  void OnRewardVideoCached(std::shared_ptr<Engine::RewardVideoAd> ad) override;
  void OnExpressRewardVideoAdLoad(std::shared_ptr<Engine::RewardVideoAd>) override {}

  // Grants the reward of a show once: ignored unless a video is being shown (result 0).
  void OnReward(bool success, const std::string& code);

 private:
  Engine::ComponentRef<CsjADMain> _owner;
};

}  // namespace Brisko
