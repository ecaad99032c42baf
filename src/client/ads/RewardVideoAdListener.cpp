/*
 * Turns the ad engine's load callbacks into state on the owning CsjADMain: a failure sets isLoad
 * to 1, a cached video sets it to 2. A loaded ad first gets its three listeners and is then kept
 * as the owner's rewardAd. The reward returns through the lambda given to the interaction listener
 * and ends in OnReward, which sets result. Each callback looks the owner up afresh and changes
 * nothing once it is gone.
 */
#include "client/ads/RewardVideoAdListener.h"

#include "client/ads/AppDownloadListener.h"
#include "client/ads/RewardAdInteractionListener.h"
#include "client/ads/RewardAgainAdInteractionListener.h"
#include "client/framework/GameContext.h"

namespace Brisko {

using Velmora::Core::GameContext;

void CsjADMain::RewardVideoAdListener::OnError(int code, const std::string& message) {
  const bool main = OnMainThread();
  CsjADMain* owner = _owner.Get();
  // Logged before the checks below, so a failure leaves a trace even off the main thread or with
  // the owner gone, when result prints as -1.
  GameContext::LogErrorFormat(
      "[CsjADMain] reward video failed to load: {0} (code {1}); main thread: {2}; result {3}", message, code,
      main, owner ? owner->result : -1);
  if (!owner || !main) return;
  owner->WriteDebugStatus("Reward video failed to load: " + message);
  owner->isLoad = 1;
  GameContext::LogFormat("[CsjADMain] isLoad {0}", owner->isLoad);
}

void CsjADMain::RewardVideoAdListener::OnRewardVideoAdLoad(std::shared_ptr<Engine::RewardVideoAd> ad) {
  if (!ad) return;
  const Engine::RewardVideoAd::MediaExtraInfo info = ad->GetMediaExtraInfo();
  GameContext::LogFormat("[CsjADMain] reward video loaded: expires at {0}, from preload {1}",
                         info.ExpireTimestamp, info.FromPreload);
  CsjADMain* owner = _owner.Get();
  if (!owner) return;
  // Off the main thread just the status text is skipped; the listeners are still attached and the
  // ad is still stored.
  if (OnMainThread()) owner->WriteDebugStatus("Reward video loaded");
  // The reward action keeps this listener, and with it the reward handler, alive with the video.
  std::shared_ptr<RewardVideoAdListener> self = shared_from_this();
  ad->SetRewardAdInteractionListener(
      std::make_shared<RewardAdInteractionListener>(
          owner, ad, [self](bool success, const std::string& code) { self->OnReward(success, code); }),
      callbackOnMainThread);
  ad->SetRewardPlayAgainInteractionListener(std::make_shared<RewardAgainAdInteractionListener>(owner),
                                            callbackOnMainThread);
  ad->SetDownloadListener(std::make_shared<AppDownloadListener>(owner), callbackOnMainThread);
  // Moved last, because the registrations above call through ad and it is empty afterwards.
  owner->rewardAd = std::move(ad);
}

void CsjADMain::RewardVideoAdListener::OnRewardVideoCached() {
  CsjADMain* owner = _owner.Get();
  if (!owner || !OnMainThread()) return;
  owner->WriteDebugStatus("Reward video cached");
  owner->isLoad = 2;
  GameContext::Log("[CsjADMain] reward video ready");
}

void CsjADMain::RewardVideoAdListener::OnRewardVideoCached(std::shared_ptr<Engine::RewardVideoAd>) {
  if (CsjADMain* owner = _owner.Get()) owner->isLoad = 2;
}

void CsjADMain::RewardVideoAdListener::OnReward(bool success, const std::string& code) {
  CsjADMain* owner = _owner.Get();
  // Only a show in progress earns a reward, and only once.
  if (!owner || owner->result != 0) return;
  // Closes the check above: a second call finds 1 instead of 0 and returns.
  owner->result = 1;
  GameContext::LogFormat("[CsjADMain] reward granted: result {0}, {1} ({2})", owner->result, success, code);
}

}  // namespace Brisko
