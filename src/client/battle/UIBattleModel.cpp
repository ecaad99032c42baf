/*
 * Connects the battle screen to the battle system: showing the screen hands the view over and has
 * it filled, and button presses come back as calls on that system. The systems are looked up once,
 * in the constructor, and each use allows for one that was not found.
 */
#include "client/battle/UIBattleModel.h"

#include "client/account/AccountSystem.h"
#include "client/battle/BattleSystem.h"
#include "client/battle/UIBattleView.h"
#include "client/common/Functions.h"
#include "client/config/LoadConfigSystem.h"
#include "client/framework/GameContext.h"

namespace Brisko {

namespace {
constexpr int32_t kReady = 2;
}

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

void UIBattleModel::OnShow(const BattleParams&) {
  auto* view = GetView<UIBattleView>();
  if (battleSystem) {
    // The system is given the view before the player data is set up. A null view is passed on as
    // it is.
    battleSystem->InitData(view);
    battleSystem->InitPlayerInfo();
  }
  if (view) {
    view->table = battleSystem ? battleSystem->table : nullptr;
    // This is the address of the config system's own map, not a copy, so that system has to
    // outlive the view's use of it. The view reads both pointers when it draws a random tip and
    // copes with null.
    view->spriteMaps = configSystem ? &configSystem->itemImageSprites : nullptr;
  }
  if (accountSystem) {
    accountSystem->PlayBattleAudio();
    accountSystem->CloseMainUI();
  }
}

void UIBattleModel::OnBtnClick(Engine::UI::Button* button) {
  auto* view = GetView<UIBattleView>();
  if (!view || !button || !battleSystem) return;
  if (button == view->BtnPrepare)
    battleSystem->SetPlayerState(kReady);
  else if (button == view->BtnExit)
    battleSystem->LeaveRoom();
  else if (button == view->BtnSendMsg)
    battleSystem->SendMessage();
}

void UIBattleModel::OnEscape() {
  // The battle system outlives this screen, which may be gone by the time the answer comes.
  Functions::ShowConfirmBox(
      kLeaveQuestion,
      [] {
        if (auto* battle = BattleSystem::Instance()) battle->LeaveRoom();
      },
      nullptr);
}

}  // namespace Brisko
