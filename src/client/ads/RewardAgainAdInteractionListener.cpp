/*
 * Reports the verification and arrival of a reward for the "reward again" video to the log and, on
 * the main thread, to the owner's debug status. Both handlers end in Report: neither one runs a
 * reward action or disposes a video.
 */
#include "client/ads/RewardAgainAdInteractionListener.h"

#include "client/framework/GameContext.h"
#include "engine/core/Format.h"

namespace Brisko {

using Velmora::Core::GameContext;

void CsjADMain::RewardAgainAdInteractionListener::Report(const std::string& what, bool error) {
  const bool main = OnMainThread();
  const std::string line = Engine::Format("[CsjADMain] reward again video {0}; main thread: {1}", what, main);
  if (error)
    GameContext::LogError(line);
  else
    GameContext::Log(line);
  // The log line is already written at this point, so a missing owner or another thread costs only
  // the text on the label.
  if (CsjADMain* owner = _owner.Get(); owner && main) owner->WriteDebugStatus("Reward again video " + what);
}

void CsjADMain::RewardAgainAdInteractionListener::OnRewardVerify(bool rewardVerify, int rewardAmount,
                                                                 const std::string& rewardName,
                                                                 int rewardType, float rewardPropose) {
  Report(Engine::Format("reward verified: verify {0}, amount {1}, name {2}, type {3}, propose {4}",
                        rewardVerify, rewardAmount, rewardName, rewardType, rewardPropose));
}

void CsjADMain::RewardAgainAdInteractionListener::OnRewardArrived(
    bool isRewardValid, int rewardType, const std::map<std::string, std::string>& extraInfo) {
  // Logs how many extra values came, not their keys or contents.
  Report(Engine::Format("reward arrived: valid {0}, type {1}, {2} extra values", isRewardValid, rewardType,
                        extraInfo.size()));
}

}  // namespace Brisko
