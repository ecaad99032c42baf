#pragma once

#include <functional>

#include "client/ads/CsjADMain.h"
#include "engine/sdk/IRewardAdInteractionListener.h"

namespace Brisko {

// Hears what happens while the video is on screen; a valid reward that arrives on the main thread
// runs the reward action, which is the one way a reward is granted.
class CsjADMain::RewardAdInteractionListener final : public Engine::IRewardAdInteractionListener {
 public:
  using RewardAction = std::function<void(bool, const std::string&)>;

  // ad: the video this listener hears; closing it drops it from the component.
  RewardAdInteractionListener(CsjADMain* owner, std::weak_ptr<Engine::RewardVideoAd> ad,
                              RewardAction rewardAction)
      : _owner(owner), _ad(std::move(ad)), _rewardAction(std::move(rewardAction)) {}

  void OnAdShow() override;
  void OnAdVideoBarClick() override;
  void OnAdClose() override;
  void OnVideoComplete() override;
  void OnVideoSkip() override;
  void OnVideoError() override;
  void OnRewardVerify(bool rewardVerify, int rewardAmount, const std::string& rewardName, int rewardType,
                      float rewardPropose) override;
  void OnRewardArrived(bool isRewardValid, int rewardType,
                       const std::map<std::string, std::string>& extraInfo) override;

 private:
  void Report(const std::string& what, bool error = false);

  Engine::ComponentRef<CsjADMain> _owner;
  std::weak_ptr<Engine::RewardVideoAd> _ad;
  RewardAction _rewardAction;
};

}  // namespace Brisko
