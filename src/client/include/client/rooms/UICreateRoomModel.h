#pragma once

#include <string>

#include "client/ui/framework/UIModel.h"

namespace Brisko {

// The create-room dialog: an optional password and OK. Every button closes it, so it is gone
// before the server answers.
class UICreateRoomModel final : public Velmora::Core::UI::UIModel {
 public:
  std::string PrefabPath() const override { return "CreateRoom/CreateRoom"; }
  void OnBtnClick(Engine::UI::Button* button) override;
};

}  // namespace Brisko
