/*
 * Ties the result screen's fields to layout widgets by name, so the strings must match the layout,
 * and registers its three buttons for clicks.
 */
#include "client/battle/UIBattleResultView.h"

#include "engine/ui/Button.h"

namespace Brisko {

void UIBattleResultView::BindFields(Velmora::Core::UI::ViewBinder& binder) {
  binder.Bind("BtnClose", BtnClose);
  binder.Bind("BtnShare", BtnShare);
  binder.Bind("BtnReplay", BtnReplay);
  binder.Bind("Layout", Layout);
  binder.Bind("AddPower", AddPower);
  binder.Bind("RankInfo", RankInfo);
}

void UIBattleResultView::OnStart() {
  AddBtnEvent(BtnClose);
  AddBtnEvent(BtnShare);
  AddBtnEvent(BtnReplay);
}

}  // namespace Brisko
