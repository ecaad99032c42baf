/*
 * Shows a random item tip at intervals and the current queue count while the player waits. The
 * model supplies the tables and the numbers, and Update polls them, so values that arrive late are
 * picked up on a later update. Missing tables, sprites or widgets just leave that part of the
 * screen unchanged.
 */
#include "client/rooms/UILoadingView.h"

#include "client/config/Table.h"
#include "engine/core/Time.h"

namespace Brisko {

UILoadingView::UILoadingView() : random(std::random_device{}()) {}

// A copy draws its own tips.
UILoadingView::UILoadingView(const UILoadingView& other)
    : Engine::ClonableComponent<UILoadingView, Velmora::Core::UI::UIView>(other),
      random(std::random_device{}()) {}

void UILoadingView::BindFields(Velmora::Core::UI::ViewBinder& binder) {
  binder.Bind("BtnExit", BtnExit);
  binder.Bind("TipsPanel", TipsPanel);
  binder.Bind("TipsPanel/TipText", TipText);
  binder.Bind("TipsPanel/TipText/Image", TipImage);
  binder.Bind("CountText", CountText);
}

void UILoadingView::OnStart() {
  // Ten seconds back, so the first tip shows at once.
  TipShowTime = Engine::Time::UnixSeconds() - 10;
  AddBtnEvent(BtnExit);
}

void UILoadingView::Update() {
  const int64_t now = Engine::Time::UnixSeconds();
  if (now > TipShowTime + kTipSeconds) {
    // The timer restarts even if no tip could be shown, so a failed pick waits a full interval
    // before the next try.
    TipShowTime = now;
    ShowNextTip();
  }
  ShowCount();
}

void UILoadingView::ShowNextTip() {
  // An empty table must stop here, because the range below would otherwise run from 0 to -1, which
  // the distribution does not allow.
  if (!table || table->Item.empty()) return;
  std::uniform_int_distribution<int32_t> pick(0, static_cast<int32_t>(table->Item.size()) - 1);
  // Ids are taken to run from 1 to the number of items: with 5 items the pick is 0 to 4 and the id
  // 1 to 5. An id missing from the table gives null, and the old tip stays.
  const sheet::ItemDefine* item = table->GetItemByID(pick(random) + 1);
  if (!item) return;
  if (TipText) TipText->Value = item->Description;
  if (TipImage && spriteMaps) {
    auto it = spriteMaps->find(item->ID);
    if (it != spriteMaps->end()) {
      TipImage->SpriteRef = it->second;
      TipImage->Tint = Engine::Color{};  // the layout keeps the picture clear until it has one
    }
  }
}

void UILoadingView::ShowCount() {
  // Zero means the count is not known yet, so the label keeps its present text.
  if (maxCount == 0 || nowCount == 0 || !CountText) return;
  std::string text = std::to_string(nowCount) + "/" + std::to_string(maxCount);
  // This runs on every update, so the label is assigned only when its text really changes.
  if (CountText->Value != text) CountText->Value = std::move(text);
}

}  // namespace Brisko
