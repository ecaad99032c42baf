#include "client/battle/UIBattleResultModel.h"

#include "battle/BattleWidgets.h"
#include "client/battle/BattleSystem.h"
#include "client/battle/UIBattleResultView.h"
#include "client/common/Functions.h"
#include "client/framework/GameContext.h"
#include "client/ui/framework/UISystem.h"
#include "client/ui/screens/main/UIMainModel.h"
#include "engine/ui/Button.h"

namespace Brisko {

UIBattleResultModel::UIBattleResultModel() {
  if (auto* context = Velmora::Core::GameContext::Instance()) battle = context->GetSystem<BattleSystem>();
  Flags = Velmora::Core::UI::UIFlags::kMask;
  RegisterShow<BattleResultParams>(Velmora::Core::Event::EventHandler<BattleResultParams>::Bind(
      this,
      static_cast<void (UIBattleResultModel::*)(const BattleResultParams&)>(&UIBattleResultModel::OnShow)));
}

void UIBattleResultModel::OnShow(const BattleResultParams& params) {
  if (battle) battle->BattleResult(GetView<UIBattleResultView>(), params.infos);
  auto* ui = GetUISystem();
  mainModel = ui ? ui->GetTop<UIMainModel>() : nullptr;
  ShowBtnShare();
}

UIMainModel* UIBattleResultModel::OpenMainModel() const {
  auto* ui = GetUISystem();
  return mainModel && ui && ui->GetTop<UIMainModel>() == mainModel ? mainModel : nullptr;
}

void UIBattleResultModel::ShowBtnShare() {
  auto* view = GetView<UIBattleResultView>();
  if (!view || !view->BtnShare) return;
  UIMainModel* main = OpenMainModel();
  BattleWidgets::SetShown(view->BtnShare->Owner(), main && main->IsAdLoadSuccess());
}

void UIBattleResultModel::OnBtnClick(Engine::UI::Button* button) {
  auto* view = GetView<UIBattleResultView>();
  if (!view || !button) return;
  if (button == view->BtnClose) {
    if (battle) battle->DealGameEnd();
  } else if (button == view->BtnShare) {
    if (battle) battle->DealGameEnd();
    if (UIMainModel* main = OpenMainModel())
      main->CSJADReward();
    else
      Functions::ShowConfirmBox(" 广告加载失败");
  }
}

}  // namespace Brisko
