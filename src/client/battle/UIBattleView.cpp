/*
 * Holds the battle screen's widgets and runs its timed displays. Every frame, Update passes
 * through a row of independent timers, each comparing the clock with a time kept in a field and
 * then rewriting a text or hiding a panel. Apart from the one for the prepare tips, those times
 * are only read or reset to 0 here, so whoever shows a panel must also set its time.
 */
#include "client/battle/UIBattleView.h"

#include "battle/BattleWidgets.h"
#include "client/account/LatencyMeter.h"
#include "client/config/Table.h"
#include "client/rooms/RoomLink.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace Brisko {

namespace W = BattleWidgets;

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
  binder.Bind("WatchingPanel", WatchingPanel);
  binder.Bind("CardLayout", CardLayout);
  binder.Bind("DiePanel", DiePanel);
  binder.Bind("AnimationPanel", AnimationPanel);
  binder.Bind("GuideFinger", GuideFinger);
  binder.Bind("GuidePanel", GuidePanel);
  binder.Bind("RoomID", RoomID);
  binder.Bind("Latency", Latency);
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
  // Set back so that the first tip shows in the first frame.
  prepareTipShowTime = Engine::Time::UnixSeconds() - 10;
  AddBtnEvent(BtnPrepare);
  AddBtnEvent(BtnExit);
  AddBtnEvent(BtnSendMsg);
  RoomLink::AddCopyButton(RoomID);
  // Enter in the chat line sends it, as the send button does.
  if (InputMsg && BtnSendMsg) {
    // The callback holds the button's plain pointer, so the button must exist for as long as the
    // input field can submit.
    Engine::UI::Button* send = BtnSendMsg;
    InputMsg->OnSubmit.Add(Engine::Delegate<void(const std::string&)>::FromCallable(
        [send](const std::string&) { send->Click(); }));
  }
}

// Every timer compares whole Unix seconds of the game clock, read afresh for each comparison.
void UIBattleView::Update() {
  UpdateItemUseMessage();
  UpdatePrepareTips();
  UpdatePickCountdown();
  UpdateImmunity();
  UpdateParalysis();
  UpdateStartCountdown();
  UpdateGuidePanels();
}

void UIBattleView::UpdateItemUseMessage() {
  // The comparison is strict and in whole seconds: a tip shown at 100 is still up at 103 and goes
  // at 104.
  if (!W::IsShown(Tips) || !(Now() > TipsShowTime + 3)) return;
  W::SetShown(Tips, false);
  // Only guide step 2 ties its panel and finger to the tip, so they go together; in other steps
  // the tip goes alone.
  if (currentGuideIndex != 2) return;
  W::SetShown(GuidePanel, false);
  Engine::Scene::Destroy(tempGuideFinger.Get());
  W::SetShown(Tips->Find("GuidePanel"), false);
}

void UIBattleView::UpdatePrepareTips() {
  if (!W::IsShown(PreparePanel) || !(Now() > prepareTipShowTime + 3)) return;
  // Set before the early returns, so a turn that finds no item waits for the next interval instead
  // of trying again every frame.
  prepareTipShowTime = Now();
  if (!table || table->Item.empty()) return;
  std::uniform_int_distribution<size_t> draw(0, table->Item.size() - 1);
  // Item IDs are taken to run from 1: with 12 items the draw gives 0 to 11 and looks up 1 to 12.
  // An ID that is not found leaves the previous tip standing for this turn.
  const sheet::ItemDefine* item = table->GetItemByID(static_cast<int32_t>(draw(random)) + 1);
  if (!item) return;
  W::SetText(PreparePanel, "Back/TipText", item->Description);
  std::shared_ptr<const Engine::Sprite> picture;
  if (spriteMaps)
    if (auto it = spriteMaps->find(item->ID); it != spriteMaps->end()) picture = it->second;
  // Also called with no picture, so that the previous item's image does not stay beside the new
  // text.
  W::SetSprite(PreparePanel, "Back/TipText/Image", picture);
}

void UIBattleView::UpdatePickCountdown() {
  // An end time of 0 means that no countdown runs. Once the end is reached the text is no longer
  // written here.
  if (DieCountdownTime != 0 && Now() < DieCountdownTime && Countdown)
    Countdown->Value = FormatCountdown(DieCountdownTime - Now());
}

void UIBattleView::UpdateImmunity() {
  // A non-empty Buff4Text is what marks this display as active, not the time alone.
  if (!Buff4Text || Buff4Text->Value.empty()) return;
  if (Now() < Buff4Time) {
    if (Buff4TimeText) Buff4TimeText->Value = FormatCountdown(Buff4Time - Now());
  } else {
    Buff4Time = 0;
  }
}

void UIBattleView::UpdateParalysis() {
  if (!W::IsShown(Buff5Panel)) return;
  if (Now() < Buff5Time) {
    if (Buff5TimeText) Buff5TimeText->Value = FormatCountdown(Buff5Time - Now());
    return;
  }
  Buff5Time = 0;
  // The panel's visibility is the switch for this timer: hiding it makes the next frames return at
  // the top, so the clean-up runs once per showing.
  W::SetShown(Buff5Panel, false);
  if (Buff5TimeText) Buff5TimeText->Value = "";
}

void UIBattleView::UpdateStartCountdown() {
  if (!W::IsShown(StartCountDownPanel)) return;
  if (Now() < StartCountDownTime) {
    // Plain seconds without the "00:" of the other countdowns: five seconds left reads "5".
    if (StartCountDownTimeText) StartCountDownTimeText->Value = std::to_string(StartCountDownTime - Now());
    return;
  }
  StartCountDownTime = 0;
  W::SetShown(StartCountDownPanel, false);
  if (StartCountDownTimeText) StartCountDownTimeText->Value = "";
}

void UIBattleView::UpdateGuidePanels() {
  // Step 3 keeps its panel for five seconds and takes the finger away with it; step 1 below keeps
  // its own for three. Step 2 is missing here because it ends with the tip in
  // UpdateItemUseMessage.
  if (currentGuideIndex == 3 && W::IsShown(GuidePanel) && Now() > GuidePanelShowTime + 5) {
    W::SetShown(GuidePanel, false);
    Engine::Scene::Destroy(tempGuideFinger.Get());
  }
  if (currentGuideIndex == 1 && W::IsShown(GuidePanel) && Now() > Guide1ShowTime + 3)
    W::SetShown(GuidePanel, false);
}

int64_t UIBattleView::Now() {
  return Engine::Time::UnixSeconds();
}

void UIBattleView::ShowRoundTrip(std::optional<int64_t> ms) {
  if (!Latency) return;
  // No measurement empties the text; the tint can stay, as the next value sets it again.
  if (!ms) {
    Latency->Value = "";
    return;
  }
  Latency->Value = std::to_string(*ms) + " ms";
  switch (LatencyMeter::BandOf(*ms)) {
    case LatencyBand::kGood:
      Latency->Tint = {0x2E, 0x9E, 0x44, 0xFF};
      break;
    case LatencyBand::kFair:
      Latency->Tint = {0xD9, 0x9A, 0x06, 0xFF};
      break;
    case LatencyBand::kPoor:
      Latency->Tint = {0xD3, 0x2F, 0x2F, 0xFF};
      break;
  }
}

std::string UIBattleView::FormatCountdown(int64_t remaining) {
  // Pads to two digits: 7 gives "00:07" and 42 gives "00:42". The minutes are a fixed "00", so the
  // value is expected to lie between 0 and 59.
  return (remaining < 10 ? "00:0" : "00:") + std::to_string(remaining);
}

}  // namespace Brisko
