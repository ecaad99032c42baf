/*
 * Simulates loading a rewarded video. LoadRewardVideoAd starts a routine that ends in an error or
 * hands over the video and, a frame later, the notice that it is cached. The SDK's options decide
 * the waiting time and whether the load fails.
 */
#include "engine/sdk/AdNative.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Application.h"
#include "log/Log.h"
#include "engine/core/Time.h"
#include "engine/sdk/AdSdk.h"
#include "engine/sdk/RewardVideoAd.h"

namespace Engine {

namespace {

bool NineDigits(const std::string& id) {
  return id.size() == 9 && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The slot and listener are taken by value because the routine outlives the call that started it;
// references could dangle after the first wait.
Routine LoadVideo(AdSlot slot, std::shared_ptr<IRewardVideoAdListener> listener) {
  AdSdk& sdk = AdSdk::Shared();
  // A copy, so options changed during the wait do not affect this load.
  const AdSdkOptions options = sdk.Options();
  if (!sdk.IsInitialized()) {
    co_await NextFrame{};
    listener->OnError(AdNative::kNotInitialisedCode, "the ad SDK is not initialised");
    co_return;
  }
  if (!NineDigits(slot.CodeId)) {
    co_await NextFrame{};
    listener->OnError(AdNative::kBadSlotCode,
                      "the slot's code id \"" + slot.CodeId + "\" is not nine digits");
    co_return;
  }
  co_await WaitSeconds{options.LoadSeconds};
  if (!options.FailLoadsWith.empty()) {
    listener->OnError(AdNative::kNoFillCode, options.FailLoadsWith);
    co_return;
  }
  RewardVideoAd::MediaExtraInfo info;
  // Expiry counts from the end of the wait: loaded at 1000 with 3600 seconds to live, the video
  // expires at 4600.
  info.ExpireTimestamp = Time::UnixSeconds() + options.ExpirySeconds;
  auto ad = std::make_shared<RewardVideoAd>(slot, info, options.VideoSeconds);
  listener->OnRewardVideoAdLoad(ad);
  // The material arrives a frame after the video itself.
  co_await NextFrame{};
  listener->OnRewardVideoCached();
  listener->OnRewardVideoCached(ad);
}

}  // namespace

void AdNative::LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<IRewardVideoAdListener> listener, bool) {
  if (!listener) return;
  // In PC mode the listener hears nothing, neither a video nor an error.
  if (AdSdk::Shared().Options().PcMode) {
    Log::Info("[AdSdk] PC mode: no rewarded video is loaded");
    return;
  }
  AdSdk::Shared().Routines().Start(LoadVideo(slot, std::move(listener)));
}

}  // namespace Engine
