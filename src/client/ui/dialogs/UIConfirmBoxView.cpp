/*
 * Binds the message box's widgets and registers its three buttons; the cancel label is found by
 * its path below the cancel button, so that nesting must stay.
 */
#include "client/ui/dialogs/UIConfirmBoxView.h"

namespace Brisko {

void UIConfirmBoxView::BindFields(Velmora::Core::UI::ViewBinder& binder) {
  binder.Bind("BtnOK", BtnOK);
  binder.Bind("BtnCancel", BtnCancel);
  binder.Bind("BtnClose", BtnClose);
  binder.Bind("MessageText", MessageText);
  binder.Bind("BtnCancel/Text", CancelText);
}

void UIConfirmBoxView::OnStart() {
  AddBtnEvent(BtnOK);
  AddBtnEvent(BtnCancel);
  AddBtnEvent(BtnClose);
}

}  // namespace Brisko
