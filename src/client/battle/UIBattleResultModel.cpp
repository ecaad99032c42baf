/*
 * Fills the result screen and decides what its buttons do. On showing, the battle system writes
 * the results, then the share and replay buttons are shown or hidden by what is possible at that
 * moment. Close and share both end the game through the battle system; replay only asks the replay
 * system to open the newest recording.
 */
#include "client/battle/UIBattleResultModel.h"

#include "battle/BattleWidgets.h"
#include "client/battle/BattleSystem.h"
#include "client/battle/UIBattleResultView.h"
#include "client/common/Constant.h"
#include "client/common/Functions.h"
#include "client/replay/ReplaySystem.h"
#include "client/framework/GameContext.h"
#include "client/ui/framework/UISystem.h"
#include "client/ui/screens/main/UIMainModel.h"
#include "engine/ui/Button.h"
#include "protocol.pb.h"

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
  // Stored before ShowBtnShare runs, which reads it through OpenMainModel.
  mainModel = ui ? ui->GetTop<UIMainModel>() : nullptr;
  ShowBtnShare();
  ShowBtnReplay();
}

void UIBattleResultModel::ShowBtnReplay() {
  auto* view = GetView<UIBattleResultView>();
  if (!view || !view->BtnReplay) return;
  // The tutorial is not recorded, and a replay's own result screen has its replay on screen already.
  ReplaySystem* replay = ReplaySystem::Instance();
  const bool tutorial = battle && battle->MyCurrentRoomType == static_cast<int32_t>(Constant::RoomType::GuideRoom);
  BattleWidgets::SetShown(view->BtnReplay->Owner(), replay && !replay->Playing() && !tutorial);
}

UIMainModel* UIBattleResultModel::OpenMainModel() const {
  auto* ui = GetUISystem();
  // The stored pointer is only compared, not followed, until GetTop returns the same one. A main
  // screen that has gone since the result was shown therefore gives nullptr instead of a stale
  // pointer.
  return mainModel && ui && ui->GetTop<UIMainModel>() == mainModel ? mainModel : nullptr;
}

void UIBattleResultModel::ShowBtnShare() {
  auto* view = GetView<UIBattleResultView>();
  if (!view || !view->BtnShare) return;
  UIMainModel* main = OpenMainModel();
  // Without an open main screen or a loaded ad there is nothing to share for, so the button stays
  // hidden.
  BattleWidgets::SetShown(view->BtnShare->Owner(), main && main->IsAdLoadSuccess());
}

void UIBattleResultModel::OnBtnClick(Engine::UI::Button* button) {
  auto* view = GetView<UIBattleResultView>();
  if (!view || !button) return;
  if (button == view->BtnReplay) {
    // Asked only now: a player who never watches again never sends the request.
    if (ReplaySystem* replay = ReplaySystem::Instance()) replay->OpenNewest();
    return;
  }
  const bool share = button == view->BtnShare;
  if (!share && button != view->BtnClose) return;
  // Read before the clean-up: it closes this screen, which may be the end of this model.
  BattleSystem* system = battle;
  UIMainModel* main = OpenMainModel();
  // After this call only locals are used, since this model's members may be gone with it.
  if (system) system->DealGameEnd();
  if (!share) return;
  if (main)
    main->CSJADReward();
  else
    Functions::ShowConfirmBox(" 广告加载失败");
}

}  // namespace Brisko
