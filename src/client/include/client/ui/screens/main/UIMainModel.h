#pragma once

#include "client/ui/framework/UIModel.h"

namespace Brisko {

// The main menu: opened once at boot on the base layer, under every other screen for the whole
// session, its content hidden until the server accepts a login.
class UIMainModel final : public Velmora::Core::UI::UIModel {
 public:
  UIMainModel() { Flags = Velmora::Core::UI::UIFlags::kNone; }
  std::string PrefabPath() const override { return "Main/Main"; }
  Velmora::Core::UI::UILayerType LayerType() const override {
    return Velmora::Core::UI::UILayerType::kBaseLayer;
  }

  // Hides the content and introduces the view to its model.
  void OnShow(const Velmora::Core::UI::GeneralShowEvent& e) override;
  // After a login: shows the content, starts the menu music, the tutorial button and the vigor.
  void Init();
  // Starts the menu's advertising.
  void InitADScript() {}
  // Writes the vigor as "now/max".
  void ReloadPower();
  // Shows the tutorial button once the tutorial is finished; never hides it.
  void ShowGuideMode();
  void ShowMainUI();
  void HideMainUI();
  // Whether the content is shown.
  bool MainUIShown() const;
};

}  // namespace Brisko
