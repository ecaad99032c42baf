#pragma once

#include <string>

#include "client/ui/framework/UIModel.h"

namespace Brisko {

// The create-room dialog: an optional password and OK. Every button closes it, so it is gone
// before the server answers.
class UICreateRoomModel final : public Velmora::Core::UI::UIModel {
 public:
  UICreateRoomModel();
  ~UICreateRoomModel() override;
  std::string PrefabPath() const override { return "CreateRoom/CreateRoom"; }
  void OnBtnClick(Engine::UI::Button* button) override;

 private:
  // The server's yes: the dialog has done its work.
  void OnAccepted();
};

}  // namespace Brisko
