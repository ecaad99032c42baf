/*
 * Carries the create-room dialog's widgets as pointers that start null; a click on a wired button
 * reaches the model's OnBtnClick through a BtnClickEvent.
 */
#pragma once

#include "client/ui/framework/UIView.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

namespace Brisko {

class UICreateRoomView final : public Engine::ClonableComponent<UICreateRoomView, Velmora::Core::UI::UIView> {
 public:
  std::string TypeName() const override { return "UICreateRoomView"; }
  void BindFields(Velmora::Core::UI::ViewBinder& binder) override;
  void OnStart() override;

  Engine::UI::Button* BtnOK = nullptr;
  Engine::UI::Button* BtnCancel = nullptr;
  Engine::UI::Button* BtnClose = nullptr;
  // May stay empty: RoomSystem::CreateRoom then leaves the password out.
  Engine::UI::InputField* Passwd = nullptr;
};

}  // namespace Brisko
