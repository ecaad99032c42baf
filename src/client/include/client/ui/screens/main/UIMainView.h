#pragma once

#include <cstdint>

#include "client/ads/CsjADMain.h"
#include "client/ui/framework/UIView.h"
#include "engine/scene/WidgetHandle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Brisko {

class UIMainModel;

// The main menu's widgets and the rewarded-ad loop's state, which the frame tick moves on: it asks
// for a new ad when one is due, shows the video button once a video is ready, retries failed loads,
// takes a granted reward, and gives the PC button back after its pause.
class UIMainView final : public Engine::ClonableComponent<UIMainView, Velmora::Core::UI::UIView> {
 public:
  // Seconds after the last request before a new ad is asked for, and before the PC button returns.
  static constexpr int64_t kReloadSeconds = 30;

  std::string TypeName() const override { return "UIMainView"; }
  void BindFields(Velmora::Core::UI::ViewBinder& binder) override;
  // Wires the thirteen buttons, in the menu's order.
  void OnStart() override;
  void Update() override;

  // The advertising component, when there is one and it is still alive.
  CsjADMain* Ad() const { return csjAD.Get(); }
  // Makes a button (un)pressable and shows or hides it; a button that cannot be pressed is dimmed.
  static void SetButton(Engine::UI::Button* button, bool enabled, bool shown);
  static void SetEnabled(Engine::UI::Button* button, bool enabled);
  static bool Shown(const Engine::UI::Button* button);
  static bool Enabled(const Engine::UI::Button* button);

  Engine::UI::Button* BtnCreateRoom = nullptr;
  Engine::UI::Button* BtnStartGame = nullptr;
  Engine::UI::Button* UserInfo = nullptr;
  Engine::UI::Button* Rank = nullptr;
  Engine::UI::Button* Share = nullptr;
  Engine::UI::Button* Setting = nullptr;
  Engine::UI::Button* BtnHellMode = nullptr;
  Engine::UI::Button* BtnMasterMode = nullptr;
  Engine::UI::Button* BtnJoin = nullptr;
  Engine::UI::Button* BtnGuide = nullptr;
  Engine::UI::Button* BtnAD = nullptr;
  Engine::UI::Button* BtnPcAD = nullptr;
  Engine::UI::Button* BtnSoloMode = nullptr;
  Engine::UI::Text* Information = nullptr;
  Engine::UI::Text* PowerTotal = nullptr;
  Engine::UI::Text* HellCostPower = nullptr;
  Engine::UI::Text* CostPower = nullptr;
  Engine::UI::Text* PlayerName = nullptr;  // who is logged in, on the profile button
  Engine::Widget* MainUI = nullptr;
  Engine::Widget* ParentUI = nullptr;
  Engine::Widget* Content = nullptr;
  Engine::Widget* RankPanel = nullptr;
  Engine::Widget* Layout = nullptr;

  Engine::ComponentRef<CsjADMain> csjAD;
  int64_t tick_time = 0;
  int32_t adReward = 0;
  bool load = false;
  int64_t loadADCD = 0;
  int64_t pcTickTime = 0;
  UIMainModel* mainModel = nullptr;

 private:
  // Whether mainModel is set and is still the model of this view.
  bool OwnModel() const;
  void ReloadTimer(int64_t now);
  void VideoCycle(int64_t now);
  void PcCycle(int64_t now);
};

}  // namespace Brisko
