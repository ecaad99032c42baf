#pragma once

#include "client/ui/framework/UIView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Brisko {

class UIMainModel;

// The main menu's widgets. For now the menu shows who is logged in and the day's vigor; its
// buttons come with the menu itself.
class UIMainView final : public Engine::ClonableComponent<UIMainView, Velmora::Core::UI::UIView> {
 public:
  std::string TypeName() const override { return "UIMainView"; }
  void BindFields(Velmora::Core::UI::ViewBinder& binder) override;

  Engine::Widget* ParentUI = nullptr;  // everything the menu shows; hidden until a login
  Engine::UI::Text* PlayerName = nullptr;
  Engine::UI::Text* PowerTotal = nullptr;
  Engine::UI::Button* BtnGuide = nullptr;
  Engine::UI::Button* BtnHellMode = nullptr;
  UIMainModel* mainModel = nullptr;
};

}  // namespace Brisko
