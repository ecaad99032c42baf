#pragma once

// The game's rewarded-video component: starts the ad SDK once, loads one rewarded video at a
// time, shows it on request, and reports through three integers the main menu polls each frame:
// isLoad (-1 idle, 0 loading, 1 load failed, 2 ready), result (-1 idle, 0 showing, 1 reward
// granted) and isPC (1: no videos on this build, the menu grants vigor at a press). Every ad
// event writes one status line to the log; the SDK's own English lines reach the information label
// only with --debug-text, while the texts meant for the player (downloads, "请先加载广告") always do.
// Callbacks change state only on the thread that initialised the component.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/scene/Component.h"
#include "engine/scene/WidgetHandle.h"
#include "engine/sdk/AdNative.h"
#include "engine/sdk/RewardVideoAd.h"
#include "engine/ui/Text.h"

namespace Brisko {

class CsjADMain final : public Engine::ClonableComponent<CsjADMain> {
 public:
  class RewardVideoAdListener;
  class RewardAdInteractionListener;
  class RewardAgainAdInteractionListener;
  class AppDownloadListener;

  // Load time-out of the splash placement, which the game does not use.
  static constexpr int SPLASH_TIME_OUT = 3000;
  // The rewarded-video slot at the ad network (from AdSetting when the SDK starts).
  static inline std::string expressRewardAdId;
  static inline bool callbackOnMainThread = true;
  static inline std::thread::id mainThreadId;

  CsjADMain() = default;
  // A copy starts idle: no label, no loader, no video, nothing initialised.
  CsjADMain(const CsjADMain& other) : Engine::ClonableComponent<CsjADMain>(other) {}

  std::string TypeName() const override { return "CsjADMain"; }
  // Reads AdSetting: isPC is 1 when the build has no rewarded videos.
  void Awake() override;

  // Starts the SDK once; onFinish runs at once on that first call and never on later ones.
  void InitConfig(std::function<void()> onFinish);
  // Drops the held video and asks for a new one; isLoad becomes 0.
  void LoadExpressRewardAd();
  // Shows the held video (result becomes 0), or reports that none is loaded.
  void ShowExpressRewardAd();
  // True while the held video is on screen (its reward may already have come).
  bool ShowingVideo() const { return rewardAd && rewardAd->IsShowing(); }

  Engine::ComponentRef<Engine::UI::Text> information;
  std::shared_ptr<Engine::AdNative> adNative;
  std::shared_ptr<Engine::RewardVideoAd> rewardAd;
  int32_t result = -1;
  int32_t isLoad = -1;
  int32_t isPC = -1;
  bool isInit = false;

  // --- for the listeners ---
  // True on the thread that ran InitConfig.
  static bool OnMainThread() { return std::this_thread::get_id() == mainThreadId; }
  void WriteStatus(const std::string& text);
  // An SDK event's status line, for debugging: on the label only with --debug-text (callers log it).
  void WriteDebugStatus(const std::string& text);
  // Drops the held video, if any.
  void DisposeRewardAd();

 private:
  Engine::AdSlot RewardSlot() const;
};

}  // namespace Brisko
