#pragma once

#include "client/ui/framework/UIView.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

namespace Brisko {

class UIJoinRoomView final : public Engine::ClonableComponent<UIJoinRoomView, Velmora::Core::UI::UIView> {
 public:
  std::string TypeName() const override { return "UIJoinRoomView"; }
  void BindFields(Velmora::Core::UI::ViewBinder& binder) override;
  void OnStart() override;

  Engine::UI::Button* BtnOK = nullptr;
  Engine::UI::Button* BtnWatch = nullptr;  // 观战: the same number and password, without a seat
  Engine::UI::Button* BtnCancel = nullptr;
  Engine::UI::Button* BtnClose = nullptr;
  // Digits alone are not enough: RoomSystem::ParseRoomNumber takes one to ten that fit 32 bits, so
  // 4294967295 passes and 4294967296 does not.
  Engine::UI::InputField* RoomId = nullptr;  // digits only (the layout's integer content type)
  Engine::UI::InputField* Passwd = nullptr;
};

}  // namespace Brisko
