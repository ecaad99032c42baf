#pragma once

#include "client/ui/framework/UIView.h"
#include "engine/ui/Button.h"

namespace Brisko {

class UIRankView final : public Engine::ClonableComponent<UIRankView, Velmora::Core::UI::UIView> {
 public:
  std::string TypeName() const override { return "UIRankView"; }
  void BindFields(Velmora::Core::UI::ViewBinder& binder) override;
  void OnStart() override { AddBtnEvent(BtnClose); }

  Engine::UI::Button* BtnClose = nullptr;
  // The template of one row (hidden): RankImage with its Text, Name, My and Score.
  Engine::Widget* RankInfo = nullptr;
  // The container that receives the rows.
  Engine::Widget* Layout = nullptr;
};

}  // namespace Brisko
