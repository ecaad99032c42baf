/*
 * Hears a repeat reward's events and turns the simple ones into a short text for Report; it stores
 * only the owning component, with no video reference and no reward action.
 */
#pragma once

#include "client/ads/CsjADMain.h"
#include "engine/sdk/IRewardAdInteractionListener.h"

namespace Brisko {

// The same events for a second reward offered inside the same video; it reports them and grants
// nothing.
class CsjADMain::RewardAgainAdInteractionListener final : public Engine::IRewardAdInteractionListener {
 public:
  explicit RewardAgainAdInteractionListener(CsjADMain* owner) : _owner(owner) {}

  void OnAdShow() override { Report("shown"); }
  void OnAdVideoBarClick() override { Report("download bar clicked"); }
  // Closing here is only reported, whereas RewardAdInteractionListener drops the video from the
  // component on its close.
  void OnAdClose() override { Report("closed"); }
  void OnVideoComplete() override { Report("completed"); }
  void OnVideoSkip() override { Report("skipped"); }
  // The one inline event that sets the error flag; a skip or a close counts as an ordinary event.
  void OnVideoError() override { Report("error", true); }
  void OnRewardVerify(bool rewardVerify, int rewardAmount, const std::string& rewardName, int rewardType,
                      float rewardPropose) override;
  void OnRewardArrived(bool isRewardValid, int rewardType,
                       const std::map<std::string, std::string>& extraInfo) override;

 private:
  void Report(const std::string& what, bool error = false);

  Engine::ComponentRef<CsjADMain> _owner;
};

}  // namespace Brisko
