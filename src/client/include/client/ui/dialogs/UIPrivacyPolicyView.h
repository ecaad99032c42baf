#pragma once

#include "client/ui/framework/UIView.h"
#include "engine/ui/Button.h"

namespace Brisko {

// The privacy dialog's widgets: agree, exit and the static policy text in "Layout".
class UIPrivacyPolicyView final
    : public Engine::ClonableComponent<UIPrivacyPolicyView, Velmora::Core::UI::UIView> {
 public:
  std::string TypeName() const override { return "UIPrivacyPolicyView"; }
  void BindFields(Velmora::Core::UI::ViewBinder& binder) override;
  void OnStart() override;

  Engine::UI::Button* BtnAgree = nullptr;
  Engine::UI::Button* BtnExit = nullptr;
  Engine::Widget* Layout = nullptr;
};

}  // namespace Brisko
