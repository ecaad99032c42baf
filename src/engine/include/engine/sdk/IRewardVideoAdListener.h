#pragma once

#include <memory>
#include <string>

namespace Engine {

class RewardVideoAd;

// What a rewarded-video load reports.
class IRewardVideoAdListener {
 public:
  virtual ~IRewardVideoAdListener() = default;
  virtual void OnError(int code, const std::string& message) = 0;
  // The video arrived; it can be set up (listeners attached) while its material is still coming.
  virtual void OnRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) = 0;
  // The material is in: the video can be shown at once.
  virtual void OnRewardVideoCached() = 0;
  virtual void OnRewardVideoCached(std::shared_ptr<RewardVideoAd> ad) = 0;
  // A video rendered from a template (never loaded by the stand-in).
  virtual void OnExpressRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) = 0;
};

}  // namespace Engine
