/*
 * Ties the replay list's widgets to the view's fields by name and registers the close button for
 * clicks; the rows' play buttons are registered by UIReplayListModel.
 */
#include "client/replay/UIReplayListView.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Brisko {

void UIReplayListView::BindFields(Velmora::Core::UI::ViewBinder& binder) {
  binder.Bind("BtnClose", BtnClose);
  binder.Bind("Layout", Layout);
  binder.Bind("Row", Row);
  binder.Bind("Empty", Empty);
}

void UIReplayListView::OnStart() {
  AddBtnEvent(BtnClose);
}

}  // namespace Brisko
