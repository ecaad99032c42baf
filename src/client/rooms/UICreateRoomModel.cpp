/*
 * Runs the dialog that creates a room. OK passes the password to RoomSystem, and any click that
 * arrives here closes the dialog without waiting for the answer. OnAccepted covers a dialog that
 * is on top when RoomCreated is raised.
 */
#include "client/rooms/UICreateRoomModel.h"

#include "client/rooms/RoomSystem.h"
#include "client/rooms/UICreateRoomView.h"
#include "client/ui/framework/UISystem.h"

namespace Brisko {

UICreateRoomModel::UICreateRoomModel() {
  if (auto* room = RoomSystem::Instance())
    room->RoomCreated.Add(Engine::Delegate<void()>::Bind(this, &UICreateRoomModel::OnAccepted));
}

UICreateRoomModel::~UICreateRoomModel() {
  // Mirrors the constructor, so that RoomCreated holds no delegate to a destroyed dialog.
  if (auto* room = RoomSystem::Instance())
    room->RoomCreated.Remove(Engine::Delegate<void()>::Bind(this, &UICreateRoomModel::OnAccepted));
}

void UICreateRoomModel::OnAccepted() {
  // Only the open dialog of its kind closes, as many as the server's answers.
  auto* ui = GetUISystem();
  if (ui && ui->GetTop<UICreateRoomModel>() == this) Close();
}

void UICreateRoomModel::OnBtnClick(Engine::UI::Button* button) {
  auto* view = GetView<UICreateRoomView>();
  if (view && button && button == view->BtnOK) {
    if (auto* room = RoomSystem::Instance()) room->CreateRoom(view->Passwd ? view->Passwd->Value() : "");
  }
  Close();
  UIModel::OnBtnClick(button);
}

}  // namespace Brisko
