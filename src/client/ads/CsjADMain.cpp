/*
 * Runs the life of a reward video on top of the shared ad SDK. InitConfig has to come first, since
 * it configures the SDK and fills in the ad id that RewardSlot puts into every request.
 * LoadExpressRewardAd then drops the held video and asks for another, and ShowExpressRewardAd
 * plays the one in rewardAd or, when there is none, asks the player to load first.
 */
#include "client/ads/CsjADMain.h"

#include "client/LaunchOptions.h"
#include "client/ads/AdSetting.h"
#include "client/ads/RewardVideoAdListener.h"
#include "client/framework/GameContext.h"
#include "client/ui/framework/UISystem.h"
#include "engine/sdk/AdSdk.h"

namespace Brisko {

using Velmora::Core::GameContext;

void CsjADMain::Awake() {
  isPC = AdSetting::Current()->PcMode ? 1 : -1;
}

// Call this on the main thread, because the calling thread is recorded as the main one. After the
// first call it returns at once, without running onFinish.
void CsjADMain::InitConfig(std::function<void()> onFinish) {
  if (isInit) return;
  mainThreadId = std::this_thread::get_id();
  std::shared_ptr<const AdSetting> setting = AdSetting::Current();
  expressRewardAdId = setting->ExpressRewardAdId;
  Engine::AdSdk& sdk = Engine::AdSdk::Shared();
  sdk.Configure(setting->SdkOptions());
  // Videos cover every screen: their overlay is the last child of the UI root.
  sdk.SetOverlayParent([]() -> Engine::Widget* {
    auto* ui = Velmora::Core::UI::UISystem::Instance();
    return ui ? ui->RootWidget() : nullptr;
  });
  sdk.Init([](bool success, const std::string& message) {
    GameContext::LogFormat("[CsjADMain] ad SDK init {0}: {1}", success, message);
  });
  isInit = true;
  // At once: the SDK's own completion is not awaited.
  if (onFinish) onFinish();
}

Engine::AdSlot CsjADMain::RewardSlot() const {
  Engine::AdSlot slot;
  slot.CodeId = expressRewardAdId;
  slot.SupportDeepLink = true;
  slot.ImageAcceptedWidth = 1080;
  slot.ImageAcceptedHeight = 1920;
  slot.UserId = "123";
  slot.MediaExtra = "media_extra";
  slot.Orientation = Engine::AdOrientation::kVertical;
  return slot;
}

void CsjADMain::LoadExpressRewardAd() {
  // From here until rewardAd is set again, ShowExpressRewardAd has nothing to play and only writes
  // its message.
  DisposeRewardAd();
  const Engine::AdSlot slot = RewardSlot();
  Engine::AdSdk& sdk = Engine::AdSdk::Shared();
  // Created on the first load and reused by later ones.
  if (!adNative) adNative = sdk.CreateAdNative();
  sdk.RequestPermissionIfNecessary();
  adNative->LoadRewardVideoAd(slot, std::make_shared<RewardVideoAdListener>(this), callbackOnMainThread);
  isLoad = 0;
}

void CsjADMain::ShowExpressRewardAd() {
  if (rewardAd) {
    result = 0;
    rewardAd->ShowRewardVideoAd();
    return;
  }
  GameContext::LogError("[CsjADMain] 请先加载广告");
  WriteStatus("请先加载广告");
}

void CsjADMain::WriteStatus(const std::string& text) {
  // The label may be gone by now; the text is then dropped.
  if (Engine::UI::Text* label = information.Get()) label->Value = text;
}

void CsjADMain::WriteDebugStatus(const std::string& text) {
  if (LaunchOptions::Current().DebugText) WriteStatus(text);
}

void CsjADMain::DisposeRewardAd() {
  if (!rewardAd) return;
  // Taken out of the member before Dispose runs, so a callback that comes back here during it
  // finds rewardAd empty and does not dispose twice.
  std::shared_ptr<Engine::RewardVideoAd> held = std::move(rewardAd);
  rewardAd.reset();
  held->Dispose();
}

}  // namespace Brisko
