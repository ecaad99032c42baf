/*
 * On OK, passes the typed password to the room system, then closes on any click without waiting
 * for the server's answer, so a refusal appears after this screen is gone.
 */
#include "client/rooms/UICreateRoomModel.h"

#include "client/rooms/RoomSystem.h"
#include "client/rooms/UICreateRoomView.h"

namespace Brisko {

void UICreateRoomModel::OnBtnClick(Engine::UI::Button* button) {
  auto* view = GetView<UICreateRoomView>();
  if (view && button && button == view->BtnOK) {
    if (auto* room = RoomSystem::Instance()) room->CreateRoom(view->Passwd ? view->Passwd->Value() : "");
  }
  Close();
  UIModel::OnBtnClick(button);
}

}  // namespace Brisko
