/*
 * Binds the tip panel's widgets by name or child path and registers its close button for clicks on
 * start.
 */
#include "client/battle/UITipPanelView.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Brisko {

void UITipPanelView::BindFields(Velmora::Core::UI::ViewBinder& binder) {
  binder.Bind("BtnClose", BtnClose);
  binder.Bind("Panel/TipMessage", TipMessage);
  binder.Bind("Panel", Panel);
}

void UITipPanelView::OnStart() {
  AddBtnEvent(BtnClose);
}

}  // namespace Brisko
