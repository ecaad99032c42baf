// Watching a private room without a seat: the battle screen without a hand of one's own, and the way
// back when the server closes the room.
#include "battle/BattleWidgets.h"
#include "client/battle/BattleSystem.h"
#include "client/battle/UIBattleModel.h"
#include "client/battle/UIBattleResultModel.h"
#include "client/battle/UIBattleView.h"
#include "client/common/Functions.h"
#include "client/framework/GameContext.h"
#include "client/ui/framework/UISystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

namespace Brisko {

namespace W = BattleWidgets;

namespace {

// What only a seated player has: the hand row with its limit and countdown, the item slots, the
// chat line and the effects drawn over the hand.
constexpr const char* kSeatedParts[] = {"LimitLabel", "CardLimitText", "Countdown", "UserCards", "ItemSlot1",
                                        "ItemSlot2",  "ItemSlot3",     "Item1",     "Item2",     "Item3",
                                        "InputMsg",   "BtnSendMsg",    "Fog",       "Buff5Panel"};

constexpr const char* kRoomClosedText = "你观看的房间已解散";

}  // namespace

void BattleSystem::ShowWatching() {
  UIBattleView* view = View.Get();
  if (!Watching || !view) return;
  Engine::Widget* root = view->Owner();
  for (const char* name : kSeatedParts) W::SetShown(root ? root->Find(name) : nullptr, false);
  W::SetShown(view->PreparePanel, false);
  W::SetShown(view->WatchingPanel, true);
  // A watcher may leave at any time, also while the match runs.
  if (view->BtnExit) W::SetShown(view->BtnExit->Owner(), true);
}

void BattleSystem::OnWatchedRoomClosed() {
  Velmora::Core::GameContext::Log("[Battle] the watched room closed; back to the menu");
  if (auto* ui = Velmora::Core::UI::UISystem::Instance()) {
    ui->Close<UIBattleResultModel>();
    ui->Close<UIBattleModel>();
  }
  ClearAllData();
  Functions::ShowConfirmBox(kRoomClosedText, nullptr, nullptr);
}

}  // namespace Brisko
