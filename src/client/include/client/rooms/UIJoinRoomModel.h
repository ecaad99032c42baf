#pragma once

#include <string>

#include "client/ui/framework/UIModel.h"

namespace Brisko {

// The join-room dialog: a room number, an optional password, OK to join and 观战 to watch without a
// seat. It stays open after either until the server accepts (a refusal leaves it for another try);
// cancel and close shut it.
class UIJoinRoomModel final : public Velmora::Core::UI::UIModel {
 public:
  UIJoinRoomModel();
  ~UIJoinRoomModel() override;
  std::string PrefabPath() const override { return "JoinRoom/JoinRoom"; }
  void OnBtnClick(Engine::UI::Button* button) override;

 private:
  // The server's yes: the dialog has done its work.
  void OnAccepted();
};

}  // namespace Brisko
