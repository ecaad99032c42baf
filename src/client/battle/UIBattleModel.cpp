#include "client/battle/UIBattleModel.h"

#include "client/account/AccountSystem.h"
#include "client/battle/BattleSystem.h"
#include "client/battle/UIBattleView.h"
#include "client/config/LoadConfigSystem.h"
#include "client/framework/GameContext.h"

namespace Brisko {

UIBattleModel::UIBattleModel() {
  if (auto* context = Velmora::Core::GameContext::Instance()) {
    accountSystem = context->GetSystem<AccountSystem>();
    battleSystem = context->GetSystem<BattleSystem>();
    configSystem = context->GetSystem<LoadConfigSystem>();
  }
  Flags = Velmora::Core::UI::UIFlags::kMask;
  RegisterShow<BattleParams>(Velmora::Core::Event::EventHandler<BattleParams>::Bind(
      this, static_cast<void (UIBattleModel::*)(const BattleParams&)>(&UIBattleModel::OnShow)));
}

void UIBattleModel::OnShow(const BattleParams&) {}

void UIBattleModel::OnBtnClick(Engine::UI::Button*) {}

}  // namespace Brisko
