/*
 * Feeds the waiting screen its data tables and player counts, and lets the player leave the queue.
 */
#include "client/rooms/UILoadingModel.h"

#include "client/battle/BattleSystem.h"
#include "client/config/LoadConfigSystem.h"
#include "client/framework/GameContext.h"
#include "client/rooms/UILoadingView.h"

namespace Brisko {

UILoadingModel::UILoadingModel() {
  if (auto* context = Velmora::Core::GameContext::Instance()) {
    battle = context->GetSystem<BattleSystem>();
    configSytem = context->GetSystem<LoadConfigSystem>();
  }
}

void UILoadingModel::OnShow(const Velmora::Core::UI::GeneralShowEvent&) {
  auto* view = GetView<UILoadingView>();
  if (!view) return;
  // The battle's own table wins when there is one; the loaded configuration's is the fallback.
  view->table = battle && battle->table ? battle->table : (configSytem ? &configSytem->table : nullptr);
  view->spriteMaps = configSytem ? &configSytem->itemImageSprites : nullptr;
  // Counts given to SetCount before the view existed are delivered now. If either is 0, the view
  // keeps its own values.
  if (maxCount != 0 && nowCount != 0) {
    view->maxCount = maxCount;
    view->nowCount = nowCount;
  }
}

void UILoadingModel::OnBtnClick(Engine::UI::Button* button) {
  auto* view = GetView<UILoadingView>();
  if (view && button && button == view->BtnExit) {
    if (battle) battle->ExitGameQueue();
    return;
  }
  UIModel::OnBtnClick(button);
}

void UILoadingModel::OnEscape() {
  auto* view = GetView<UILoadingView>();
  // Escape goes through the button's click, so it works only while the exit button is
  // interactable.
  if (view && view->BtnExit && view->BtnExit->Interactable) view->BtnExit->Click();
}

void UILoadingModel::SetCount(int32_t max, int32_t now) {
  maxCount = max;
  nowCount = now;
  if (auto* view = GetView<UILoadingView>()) {
    view->maxCount = max;
    view->nowCount = now;
  }
}

}  // namespace Brisko
