#include "client/battle/UIBattleView.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace Brisko {

void UIBattleView::BindFields(Velmora::Core::UI::ViewBinder& binder) {
  binder.Bind("RootUI", RootUI);
  binder.Bind("Item1", Item1);
  binder.Bind("Item2", Item2);
  binder.Bind("Item3", Item3);
  binder.Bind("BtnPrepare", BtnPrepare);
  binder.Bind("BtnExit", BtnExit);
  binder.Bind("BtnSendMsg", BtnSendMsg);
  binder.Bind("InputMsg", InputMsg);
  binder.Bind("UserCards", UserCards);
  binder.Bind("PlayerPanel", PlayerPanel);
  binder.Bind("CardPanel", CardPanel);
  binder.Bind("LayoutScrollView", LayoutScrollView);
  binder.Bind("Layout", Layout);
  binder.Bind("Users", Users);
  binder.Bind("MyCardPanel", MyCardPanel);
  binder.Bind("PreparePanel", PreparePanel);
  binder.Bind("CardLayout", CardLayout);
  binder.Bind("DiePanel", DiePanel);
  binder.Bind("AnimationPanel", AnimationPanel);
  binder.Bind("GuideFinger", GuideFinger);
  binder.Bind("GuidePanel", GuidePanel);
  binder.Bind("RoomID", RoomID);
  binder.Bind("Fog", Fog);
  binder.Bind("CardLimitText", CardLimitText);
  binder.Bind("Tips", Tips);
  binder.Bind("Countdown", Countdown);
  binder.Bind("Buff4Text", Buff4Text);
  binder.Bind("Buff4TimeText", Buff4TimeText);
  binder.Bind("Buff5Panel", Buff5Panel);
  binder.Bind("Buff5TimeText", Buff5TimeText);
  binder.Bind("StartCountDownPanel", StartCountDownPanel);
  binder.Bind("StartCountDownTimeText", StartCountDownTimeText);
}

void UIBattleView::OnStart() {
  AddBtnEvent(BtnPrepare);
  AddBtnEvent(BtnExit);
  AddBtnEvent(BtnSendMsg);
}

void UIBattleView::Update() {}

std::string UIBattleView::FormatCountdown(int64_t remaining) {
  return (remaining < 10 ? "00:0" : "00:") + std::to_string(remaining);
}

}  // namespace Brisko
