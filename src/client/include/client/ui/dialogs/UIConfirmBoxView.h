#pragma once

#include "client/ui/framework/UIView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Brisko {

// The confirm box's widgets: the message, OK, cancel (with its caption "Text") and close.
class UIConfirmBoxView final : public Engine::ClonableComponent<UIConfirmBoxView, Velmora::Core::UI::UIView> {
 public:
  std::string TypeName() const override { return "UIConfirmBoxView"; }
  void BindFields(Velmora::Core::UI::ViewBinder& binder) override;
  void OnStart() override;

  Engine::UI::Button* BtnOK = nullptr;
  Engine::UI::Button* BtnCancel = nullptr;
  Engine::UI::Button* BtnClose = nullptr;
  Engine::UI::Text* MessageText = nullptr;
  Engine::UI::Text* CancelText = nullptr;  // the cancel button's child label "Text"
};

}  // namespace Brisko
