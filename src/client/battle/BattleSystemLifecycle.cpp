// A room from its first notice to the way back: the player list, leaving players, the end of a
// match with its banner and result screen, and the clean-up.
#include <algorithm>

#include "battle/BattleWidgets.h"
#include "client/account/AccountSystem.h"
#include "client/battle/BattleSystem.h"
#include "client/battle/UIBattleModel.h"
#include "client/battle/UIBattleResultModel.h"
#include "client/battle/UIBattleResultView.h"
#include "client/battle/UIBattleView.h"
#include "client/battle/cows/CowCrash.h"
#include "client/common/Constant.h"
#include "client/framework/GameContext.h"
#include "client/net/SocketSystem.h"
#include "client/ui/framework/UISystem.h"
#include "engine/ui/Text.h"
#include "protocol.pb.h"

namespace Brisko {

using Velmora::Core::GameContext;
namespace W = BattleWidgets;

namespace {

// Time the end banner has to itself before OnGameEnd opens the result screen.
constexpr double kResultDelaySeconds = 2.0;
constexpr float kRowGap = 6;
// The room type whose room outlives a match: DealGameEnd clears just the card data for it and
// leaves the battle screen open.
constexpr int32_t kCustomRoom = static_cast<int32_t>(Constant::RoomType::CustomRoom);

}  // namespace

// Takes over a room only while the player is in none (id 1); once he is in one, notices for other
// rooms are dropped. An accepted notice replaces the whole player list.
void BattleSystem::OnUpdateBattleStatus(int, const quarn::PBRoomStateNotify* ack) {
  if (!ack || !account) return;
  if (account->User.RoomId == 1) {
    // LeaveRoom has already set the id back to 1, so a late notice for the old room would pull the
    // player back in. After leaving room 42, a notice for 42 is ignored while one for 43 is
    // accepted. OnLeaveRoom lifts the mark when the server answers.
    if (_leftRoom != 0 && ack->room_id() == _leftRoom) {
      GameContext::LogWarningFormat(
          "[Battle] room notice for room {0}, which the player has just left; ignored", ack->room_id());
      return;
    }
    account->User.RoomId = ack->room_id();
    _leftRoom = 0;
  } else if (ack->room_id() != account->User.RoomId) {
    return;
  }
  // Set before the redraw: drawing the own slot can reach ShowBuff and ShowItems, which choose
  // their guide hints by room type.
  MyCurrentRoomType = ack->room_type();
  players.assign(ack->players().begin(), ack->players().end());
  ReloadPlayerInfos();
}

void BattleSystem::OnLeaveRoomNotify(int, const quarn::PBLeaveRoomNotify* ack) {
  if (!ack) return;
  // For a watcher, a leave notice with his own uid means that the watched room has closed; he
  // holds no seat to free.
  if (Watching && account && ack->uid() == account->User.Uid && IsMyRoom(ack->room_id())) {
    OnWatchedRoomClosed();
    return;
  }
  // The player leaves the list as well as the slot, or the next redraw from the list would bring
  // him back.
  auto known =
      std::find_if(players.begin(), players.end(), [&](const auto& p) { return p.uid() == ack->uid(); });
  if (known != players.end()) players.erase(known);
  const std::string uid = std::to_string(ack->uid());
  for (auto& ref : playerItems) {
    Engine::Widget* slot = ref.Get();
    if (!slot) continue;
    const std::string shown = W::GetText(slot, "Uid");
    if (!shown.empty() && shown == uid) {
      ResetSlot(slot, "");
      return;
    }
  }
}

// Ends the round in order: stop own-card drawing, mark the board, show the banner, then open the
// results after a delay. Missing standings are logged, and the result screen still opens with an
// empty list.
void BattleSystem::OnGameEnd(int, const quarn::PBRoomEndNotify* ack) {
  if (!ack || !account || ack->room_id() != account->User.RoomId) return;
  MyCurrentRoomType = ack->room_type();
  // DrawSlot calls DealMyData only in RoomState2, so from here on a late record no longer rebuilds
  // the hand.
  CurrentRoomState = static_cast<int32_t>(Constant::RoomState::None);
  // Lets DealGameEnd see whether the board is still the one that ended: if it was 3 here and
  // ClearAllData has since made it 4, the clean-up is skipped.
  _endedBoard = _boardGeneration;
  std::vector<quarn::PBEndInfo> infos(ack->info().begin(), ack->info().end());
  if (infos.empty())
    GameContext::LogWarningFormat("[Battle] room {0} ended without standings", ack->room_id());
  StopPickCountdown();
  ShowEndBanner(infos);
  // The standings are captured by value because the callback runs after this handler has returned.
  WaitToDeal(kResultDelaySeconds, [infos] {
    auto* ui = Velmora::Core::UI::UISystem::Instance();
    if (!ui) return;
    BattleResultParams params;
    params.infos = infos;
    ui->Show<UIBattleResultModel>(params);
  });
}

// Shows the banner to the top scorers only; the text depends on whether their score is zero. With
// 12, 8 and 8 just the 12 sees it. A player absent from the list counts as 0. The caller must have
// checked account, which is read here without a test.
void BattleSystem::ShowEndBanner(const std::vector<quarn::PBEndInfo>& infos) {
  // A watcher neither wins nor dies: the result screen that follows tells who did.
  if (infos.empty() || Watching) return;
  int32_t best = infos.front().score();
  int32_t mine = 0;
  for (const auto& info : infos) {
    best = std::max(best, info.score());
    if (info.uid() == account->User.Uid) mine = info.score();
  }
  if (mine < best) return;
  UIBattleView* view = View.Get();
  if (!view) return;
  // The panel's own text is saved once, before the first overwrite; a second match end must not
  // save the banner's words in its place. ClearAllData drops the saved text.
  if (!_outBannerText) _outBannerText = W::GetText(view->DiePanel, "Text");
  W::SetText(view->DiePanel, "Text", mine != 0 ? "对手出局 获胜" : "You Died");
  W::SetShown(view->DiePanel, true);
}

void BattleSystem::StopPickCountdown() {
  UIBattleView* view = View.Get();
  if (!view) return;
  view->DieCountdownTime = 0;
  if (view->Countdown) view->Countdown->Value = "";
}

// Ranks the standings and fills one row each. Equal scores share a rank and the next score takes
// the following number: 12, 8, 8, 5 become 1, 2, 2, 3. Myrank and MyScore are set even when there
// is no view to draw in.
void BattleSystem::BattleResult(UIBattleResultView* view, const std::vector<quarn::PBEndInfo>& infos) {
  std::vector<quarn::PBEndInfo> sorted = infos;
  // The stable sort keeps players with equal scores in the order the server sent.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.score() > b.score(); });
  int32_t rank = 0;
  for (size_t i = 0; i < sorted.size(); ++i) {
    const quarn::PBEndInfo& info = sorted[i];
    // The test for i == 0 starts the rank at 1 and also keeps sorted[i - 1] in range.
    if (i == 0 || info.score() != sorted[i - 1].score()) ++rank;
    if (account && info.uid() == account->User.Uid) {
      Myrank = rank;
      MyScore = info.score();
    }
    Engine::Widget* row = view ? W::CloneUnder(view->RankInfo, view->Layout) : nullptr;
    if (!row) continue;
    W::PlaceInGrid(row, static_cast<int>(i), 1, kRowGap);
    const bool first = rank == 1;
    W::SetShown(row->Find("RankFirst"), first);
    W::SetShown(row->Find("FirstIcon"), first);
    W::SetShown(row->Find("Rank"), !first);
    // The number goes into whichever of the two badges was just made visible.
    W::SetText(row, first ? "RankFirst/Text" : "Rank/Text", std::to_string(rank));
    W::SetText(row, "Name", info.name().empty() ? std::to_string(info.uid()) : info.name());
    W::SetText(row, "Score", std::to_string(info.score()));
    // The player's own row is framed, so he finds his rank at a glance.
    W::SetShown(row->Find("Me"), account && info.uid() == account->User.Uid);
  }
}

// Chooses how much to clean when the results are closed: nothing if the board has moved on, the
// cards for a custom room, everything including the battle screen otherwise. The result screen is
// closed in all three cases.
void BattleSystem::DealGameEnd() {
  auto* ui = Velmora::Core::UI::UISystem::Instance();
  if (_endedBoard != _boardGeneration) {
    // Since the end the player has left the room (or a new round has started): the clean-up is done,
    // and doing it now would throw out the room he is in.
    GameContext::LogWarning("[Battle] results closed after their room moved on; nothing to clean up");
  } else if (MyCurrentRoomType == kCustomRoom) {
    ClearCardData();
  } else {
    ClearAllData();
    if (ui) ui->Close<UIBattleModel>();
  }
  if (ui) ui->Close<UIBattleResultModel>();
}

// Returns the battle state to "in no room". The widget lists are only emptied here, not destroyed
// one by one; LeaveRoom and DealGameEnd close the battle screen themselves.
void BattleSystem::ClearAllData() {
  if (account) account->User.RoomId = 1;
  players.clear();
  cards.clear();
  playerItems.clear();
  cardItems.clear();
  cardLayouts.clear();
  myCardItems.clear();
  View = {};
  maxCardLayout = 0;
  cardGuid.clear();
  cardCount.clear();
  myItems.clear();
  MyCurrentRoomType = 0;
  loadCardSuccess = false;
  Watching = false;
  // Marks the board as changed, so that results still open for the old one do not trigger a second
  // clean-up.
  ++_boardGeneration;
  _pendingMine.reset();
  _lastMine.reset();
  // This also wipes the mark for a room just left, which is why LeaveRoom sets it after calling
  // this method.
  _leftRoom = 0;
  _outBannerText.reset();
  _heads.clear();
  _failedHeads.clear();
  _headWanted.clear();
  CowCrash::Instance().Dispose();
  ReturnToMenu();
  GuideEnd();
  Myrank = 0;
  MyScore = 0;
}

// The second argument is not used; without addPower the call does nothing.
void BattleSystem::ShareFriend(bool addPower, uint32_t) {
  if (!addPower) return;
  if (account) account->AskForVigor();
}

}  // namespace Brisko
