#pragma once

#include "client/ui/framework/UIView.h"

namespace Engine::UI {
class Button;
class Text;
}  // namespace Engine::UI

namespace Brisko {

// The closing hint's widgets: the close button, the message and the panel that carries both.
class UITipPanelView final : public Engine::ClonableComponent<UITipPanelView, Velmora::Core::UI::UIView> {
 public:
  std::string TypeName() const override { return "UITipPanelView"; }
  void BindFields(Velmora::Core::UI::ViewBinder& binder) override;
  void OnStart() override;

  Engine::UI::Button* BtnClose = nullptr;
  Engine::UI::Text* TipMessage = nullptr;
  Engine::Widget* Panel = nullptr;
};

}  // namespace Brisko
