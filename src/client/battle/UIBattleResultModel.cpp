#include "client/battle/UIBattleResultModel.h"

#include "client/battle/BattleSystem.h"
#include "client/battle/UIBattleResultView.h"
#include "client/framework/GameContext.h"

namespace Brisko {

UIBattleResultModel::UIBattleResultModel() {
  if (auto* context = Velmora::Core::GameContext::Instance()) battle = context->GetSystem<BattleSystem>();
  Flags = Velmora::Core::UI::UIFlags::kMask;
  RegisterShow<BattleResultParams>(Velmora::Core::Event::EventHandler<BattleResultParams>::Bind(
      this,
      static_cast<void (UIBattleResultModel::*)(const BattleResultParams&)>(&UIBattleResultModel::OnShow)));
}

void UIBattleResultModel::OnShow(const BattleResultParams&) {}

void UIBattleResultModel::OnBtnClick(Engine::UI::Button*) {}

void UIBattleResultModel::ShowBtnShare() {}

}  // namespace Brisko
