/*
 * On OK, passes the typed room number and password to the room system and stays open, so a bad
 * number or a refused join can be corrected; an accepted answer closes it.
 */
#include "client/rooms/UIJoinRoomModel.h"

#include "client/rooms/RoomSystem.h"
#include "client/rooms/UIJoinRoomView.h"

namespace Brisko {

void UIJoinRoomModel::OnBtnClick(Engine::UI::Button* button) {
  auto* view = GetView<UIJoinRoomView>();
  if (view && button && button == view->BtnOK) {
    if (auto* room = RoomSystem::Instance())
      room->JoinRoom(view->RoomId ? view->RoomId->Value() : "", view->Passwd ? view->Passwd->Value() : "");
  }
  if (view && button && button == view->BtnCancel) Close();
  UIModel::OnBtnClick(button);
}

}  // namespace Brisko
