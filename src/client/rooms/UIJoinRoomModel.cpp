/*
 * Runs the dialog for joining or watching a room by number. Both buttons hand the typed texts to
 * RoomSystem, which checks the number, and leave the dialog open. It closes when RoomJoined is
 * raised, which happens for either request, or on cancel. A refused request raises no event, so
 * OnAccepted does not run for it.
 */
#include "client/rooms/UIJoinRoomModel.h"

#include "client/rooms/RoomSystem.h"
#include "client/rooms/UIJoinRoomView.h"
#include "client/ui/framework/UISystem.h"

namespace Brisko {

UIJoinRoomModel::UIJoinRoomModel() {
  if (auto* room = RoomSystem::Instance())
    room->RoomJoined.Add(Engine::Delegate<void()>::Bind(this, &UIJoinRoomModel::OnAccepted));
}

UIJoinRoomModel::~UIJoinRoomModel() {
  // Mirrors the constructor, so that RoomJoined holds no delegate to a destroyed dialog.
  if (auto* room = RoomSystem::Instance())
    room->RoomJoined.Remove(Engine::Delegate<void()>::Bind(this, &UIJoinRoomModel::OnAccepted));
}

void UIJoinRoomModel::OnAccepted() {
  // Only the open dialog of its kind closes, as many as the server's answers.
  auto* ui = GetUISystem();
  if (ui && ui->GetTop<UIJoinRoomModel>() == this) Close();
}

void UIJoinRoomModel::OnBtnClick(Engine::UI::Button* button) {
  auto* view = GetView<UIJoinRoomView>();
  if (view && button && button == view->BtnOK) {
    if (auto* room = RoomSystem::Instance())
      room->JoinRoom(view->RoomId ? view->RoomId->Value() : "", view->Passwd ? view->Passwd->Value() : "");
  }
  if (view && button && button == view->BtnWatch) {
    if (auto* room = RoomSystem::Instance())
      room->WatchRoom(view->RoomId ? view->RoomId->Value() : "", view->Passwd ? view->Passwd->Value() : "");
  }
  if (view && button && button == view->BtnCancel) Close();
  UIModel::OnBtnClick(button);
}

}  // namespace Brisko
