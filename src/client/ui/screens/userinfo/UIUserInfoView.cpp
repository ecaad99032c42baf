/*
 * Ties the fields of the user info screen to layout widgets by name, so that the model can fill
 * them; a renamed widget has to be renamed here as well.
 */
#include "client/ui/screens/userinfo/UIUserInfoView.h"

namespace Brisko {

void UIUserInfoView::BindFields(Velmora::Core::UI::ViewBinder& binder) {
  binder.Bind("BtnClose", BtnClose);
  binder.Bind("BtnReplays", BtnReplays);
  binder.Bind("UserID", UserID);
  binder.Bind("UserName", UserName);
  binder.Bind("Birthday", Birthday);
  binder.Bind("RatingText", RatingText);
  binder.Bind("TodayMaxScore", TodayMaxScore);
  binder.Bind("AllWinTimes", AllWinTimes);
  binder.Bind("AllClearTimes", AllClearTimes);
  binder.Bind("AllScore", AllScore);
  binder.Bind("HeadIcon", HeadIcon);
  binder.Bind("Rating", Rating);
}

}  // namespace Brisko
