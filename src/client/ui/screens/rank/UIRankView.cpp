/*
 * Ties the rank screen's three fields to the widget names its layout uses.
 */
#include "client/ui/screens/rank/UIRankView.h"

namespace Brisko {

void UIRankView::BindFields(Velmora::Core::UI::ViewBinder& binder) {
  binder.Bind("BtnClose", BtnClose);
  binder.Bind("RankInfo", RankInfo);
  binder.Bind("Layout", Layout);
}

}  // namespace Brisko
