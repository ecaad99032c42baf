#pragma once

// The main menu: opened once at boot on the base layer and under every other screen for the whole
// session, its content hidden until the server accepts a login. Every mode starts here, behind the
// confirmations and vigor rules below; the rewarded-video loop lives on the view's frame tick.

#include <string>
#include <vector>

#include "client/account/MainMenuChange.h"
#include "client/account/ProvinceRankInfo.h"
#include "client/ui/framework/UIModel.h"
#include "engine/scene/WidgetHandle.h"

namespace Brisko {

class AccountSystem;
class BattleSystem;
class LoadConfigSystem;
class RoomSystem;

class UIMainModel final : public Velmora::Core::UI::UIModel {
 public:
  // The player's texts (the leading spaces are theirs).
  static inline const std::string kGuideQuestion = " 是否进入教学关";
  static inline const std::string kSkipGuideCaption = "跳过";
  static inline const std::string kNoVigorNotice = " 今日体力已用完\n 分享可获得体力哦";
  static inline const std::string kHellQuestion = " 消耗 1 体力挑战地狱模式";
  static inline const std::string kHellNeedsGoldNotice = " 获得金牌才可参加";
  static inline const std::string kSoloQuestion = " 消耗 1 体力开始闯关";
  static inline const std::string kMasterLockedNotice = " 每日19:00-22:00开启 \n获得当日金牌可参加 (未达成)";
  static inline const std::string kMasterNotOpenNotice = " 暂未开放 敬请期待";
  // Today's best that earns the gold medal: it opens hell mode.
  static constexpr int32_t kGoldScore = 100;
  static constexpr const char* kMenuMusic = "MainAudio";

  UIMainModel();
  ~UIMainModel() override;
  std::string PrefabPath() const override { return "Main/Main"; }
  Velmora::Core::UI::UILayerType LayerType() const override {
    return Velmora::Core::UI::UILayerType::kBaseLayer;
  }

  // Hides the content and introduces the view to its model.
  void OnShow(const Velmora::Core::UI::GeneralShowEvent& e) override;
  // After every accepted login: shows the content, plays the menu music, shows the tutorial button
  // and the vigor, and starts the advertising component (its first start requests an ad). Before
  // the layout has arrived it waits for it.
  void Init();
  // After Init: sends a reward still waiting, and arms the one reload of an ad that never came.
  void InitADScript();
  // The profile button's head: the player's default head when he has no picture of his own.
  void ShowOwnHead();
  // Writes the vigor as "now/max".
  void ReloadPower();
  // Fills the province rows, making them on the first call (and for entries beyond those made).
  void ReloadRankInfo(const std::vector<ProvinceRankInfo>& ranks);
  // Shows the tutorial button once the tutorial is finished; never hides it.
  void ShowGuideMode();
  void ShowMainUI();
  void HideMainUI();
  // Whether the content is shown.
  bool MainUIShown() const;
  void OnBtnClick(Engine::UI::Button* button) override;

  // --- rewarded-ad loop ---
  // Asks the advertising component for a video; the mode decides which button shows.
  void LoadAD();
  // Sends the vigor request for a reward that waits, once.
  void IsSendADReward();
  // Asks for the vigor a video earned (adReward 1) when the line is logged in, and clears adReward only
  // once the request has gone out; true then.
  bool SendOwedVigor();
  // The ad button: vigor at once in PC mode, else the video.
  void CSJADReward();
  // True exactly while the video button is shown.
  bool IsAdLoadSuccess() const;
  // Whether the player's vigor is full: a video would earn him nothing, so none is offered.
  bool VigorFull() const;

  AccountSystem* account = nullptr;
  RoomSystem* room = nullptr;
  BattleSystem* battle = nullptr;
  LoadConfigSystem* configSystem = nullptr;
  std::vector<Engine::WeakWidget> rankRows;

 private:
  void LookUpSystems();
  void OnMainMenuChanged(MainMenuChange change);
  void Notice(const std::string& text);
  void PlayMenuMusic();
  void StartGame();
  void ShowRankRows();
  // The confirmations' actions.
  void GuideRoom();
  void SkipGuide();
  void ForcedGuide();
  void HellMode();
  void SoloMode();
  void SendGuideRoom();
  bool HasVigor() const;

  // Init and InitADScript that came before the view did, to run once it is shown.
  bool _initWaiting = false;
  bool _adScriptWaiting = false;
};

}  // namespace Brisko
