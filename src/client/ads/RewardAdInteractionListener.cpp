/*
 * Logs the events of a reward video and acts on two of them: closing disposes the video, and the
 * arrival of a valid reward runs the reward action. Report logs on whatever thread the callback
 * came, but touches the owner only on the main thread. Disposal and the reward action are held to
 * the same thread check.
 */
#include "client/ads/RewardAdInteractionListener.h"

#include "client/framework/GameContext.h"
#include "engine/core/Format.h"

namespace Brisko {

using Velmora::Core::GameContext;

// The thread is checked once and the answer goes into the log line too, so a callback that reached
// no label can be explained from the log.
void CsjADMain::RewardAdInteractionListener::Report(const std::string& what, bool error) {
  const bool main = OnMainThread();
  const std::string line = Engine::Format("[CsjADMain] reward video {0}; main thread: {1}", what, main);
  if (error)
    GameContext::LogError(line);
  else
    GameContext::Log(line);
  if (CsjADMain* owner = _owner.Get(); owner && main) owner->WriteDebugStatus("Reward video " + what);
}

void CsjADMain::RewardAdInteractionListener::OnAdShow() {
  Report("shown");
}

void CsjADMain::RewardAdInteractionListener::OnAdVideoBarClick() {
  Report("download bar clicked");
}

void CsjADMain::RewardAdInteractionListener::OnVideoComplete() {
  Report("completed");
}

void CsjADMain::RewardAdInteractionListener::OnVideoSkip() {
  Report("skipped");
}

void CsjADMain::RewardAdInteractionListener::OnVideoError() {
  Report("error", true);
}

void CsjADMain::RewardAdInteractionListener::OnAdClose() {
  Report("closed");
  CsjADMain* owner = _owner.Get();
  if (!owner || !OnMainThread()) return;
  // Every show needs a new load. A video that closes after a newer one arrived takes only itself.
  std::shared_ptr<Engine::RewardVideoAd> closed = _ad.lock();
  // While the owner still holds this video, it goes through DisposeRewardAd so that rewardAd is
  // emptied as well. If the owner already holds another video or none, the closed one is disposed
  // directly and rewardAd stays as it is.
  if (owner->rewardAd && (!closed || owner->rewardAd == closed))
    owner->DisposeRewardAd();
  else if (closed)
    closed->Dispose();
}

// Logged only. The reward action belongs to OnRewardArrived, and running it here as well could
// grant one video twice.
void CsjADMain::RewardAdInteractionListener::OnRewardVerify(bool rewardVerify, int rewardAmount,
                                                            const std::string& rewardName, int rewardType,
                                                            float rewardPropose) {
  Report(Engine::Format("reward verified: verify {0}, amount {1}, name {2}, type {3}, propose {4}",
                        rewardVerify, rewardAmount, rewardName, rewardType, rewardPropose));
}

void CsjADMain::RewardAdInteractionListener::OnRewardArrived(
    bool isRewardValid, int rewardType, const std::map<std::string, std::string>& extraInfo) {
  std::string extra;
  // The map is sorted by key, so the pairs come out in a stable order: b=2 and a=1 read "a=1,
  // b=2".
  for (const auto& [key, value] : extraInfo) extra += (extra.empty() ? "" : ", ") + key + "=" + value;
  Report(
      Engine::Format("reward arrived: valid {0}, type {1}, extra {{{2}}}", isRewardValid, rewardType, extra));
  // The one event that grants the reward.
  if (OnMainThread() && isRewardValid && _rewardAction) _rewardAction(true, "success");
}

}  // namespace Brisko
