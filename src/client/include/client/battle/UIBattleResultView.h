#pragma once

#include "client/ui/framework/UIView.h"

namespace Engine::UI {
class Button;
}

namespace Brisko {

// The result screen's widgets: close, share, watch again (shown where recordings are kept), the list area and the template of one ranking row
// (RankFirst with Text, Rank with Text, FirstIcon, Name, Score).
class UIBattleResultView final
    : public Engine::ClonableComponent<UIBattleResultView, Velmora::Core::UI::UIView> {
 public:
  std::string TypeName() const override { return "UIBattleResultView"; }
  void BindFields(Velmora::Core::UI::ViewBinder& binder) override;
  void OnStart() override;

  Engine::UI::Button* BtnClose = nullptr;
  Engine::UI::Button* BtnShare = nullptr;
  Engine::UI::Button* BtnReplay = nullptr;
  Engine::Widget* Layout = nullptr;
  Engine::Widget* AddPower = nullptr;
  Engine::Widget* RankInfo = nullptr;
};

}  // namespace Brisko
