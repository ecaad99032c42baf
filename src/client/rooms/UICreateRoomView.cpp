/*
 * Binds the room-creation widgets by their names in the layout and registers the three buttons for
 * click events; binding must come first, since registration uses the bound pointers.
 */
#include "client/rooms/UICreateRoomView.h"

namespace Brisko {

void UICreateRoomView::BindFields(Velmora::Core::UI::ViewBinder& binder) {
  binder.Bind("BtnOK", BtnOK);
  binder.Bind("BtnCancel", BtnCancel);
  binder.Bind("BtnClose", BtnClose);
  binder.Bind("Passwd", Passwd);
}

void UICreateRoomView::OnStart() {
  AddBtnEvent(BtnOK);
  AddBtnEvent(BtnCancel);
  AddBtnEvent(BtnClose);
}

}  // namespace Brisko
