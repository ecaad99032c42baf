#pragma once

#include <map>
#include <string>

namespace Engine {

// What happens while a rewarded video is on screen.
class IRewardAdInteractionListener {
 public:
  virtual ~IRewardAdInteractionListener() = default;
  virtual void OnAdShow() = 0;
  virtual void OnAdVideoBarClick() = 0;
  virtual void OnAdClose() = 0;
  virtual void OnVideoComplete() = 0;
  virtual void OnVideoSkip() = 0;
  virtual void OnVideoError() = 0;
  // The ad network's check of the reward.
  virtual void OnRewardVerify(bool rewardVerify, int rewardAmount, const std::string& rewardName,
                              int rewardType, float rewardPropose) = 0;
  // The reward itself; only a valid one may be granted.
  virtual void OnRewardArrived(bool isRewardValid, int rewardType,
                               const std::map<std::string, std::string>& extraInfo) = 0;
};

}  // namespace Engine
