#include "client/rooms/UIJoinRoomView.h"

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
}

}  // namespace Brisko
