#include "client/rooms/UIJoinRoomView.h"

#include "client/rooms/RoomLink.h"

namespace Brisko {

void UIJoinRoomView::BindFields(Velmora::Core::UI::ViewBinder& binder) {
  binder.Bind("BtnOK", BtnOK);
  binder.Bind("BtnWatch", BtnWatch);
  binder.Bind("BtnCancel", BtnCancel);
  binder.Bind("BtnClose", BtnClose);
  binder.Bind("RoomId", RoomId);
  binder.Bind("Passwd", Passwd);
}

void UIJoinRoomView::OnStart() {
  AddBtnEvent(BtnOK);
  AddBtnEvent(BtnWatch);
  AddBtnEvent(BtnCancel);
  AddBtnEvent(BtnClose);
  // Opened for a room link: its number is filled in, the password is the player's to give.
  if (auto room = RoomLink::TakePrefill(); room && RoomId) RoomId->SetText(*room);
}

}  // namespace Brisko
