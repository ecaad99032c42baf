#pragma once

#include "client/ui/framework/UIView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Brisko {

class LoadConfigSystem;

// The login screen's widgets and its per-frame progress tick: the slider follows the picture
// loading, and once it is full the login button shows.
class UILoginView final : public Engine::ClonableComponent<UILoginView, Velmora::Core::UI::UIView> {
 public:
  std::string TypeName() const override { return "UILoginView"; }
  void BindFields(Velmora::Core::UI::ViewBinder& binder) override;
  void OnStart() override;
  void Update() override;

  Engine::UI::Button* LoginButton = nullptr;
  Engine::UI::Text* Name = nullptr;
  Engine::UI::Text* Tips = nullptr;
  Engine::UI::Slider* LoadResourceSilder = nullptr;
  Brisko::LoadConfigSystem* LoadConfigSystem = nullptr;
  bool isLoadSuccess = false;
};

}  // namespace Brisko
