// The ten player slots, the local player's countdown, effects and items, the item-use message and
// the picture loaders.
#include <algorithm>
#include <limits>
#include <utility>

#include "battle/BattleWidgets.h"
#include "client/account/AccountSystem.h"
#include "client/battle/BattleSystem.h"
#include "client/battle/UIBattleModel.h"
#include "client/battle/UIBattleView.h"
#include "client/battle/cows/CowCrash.h"
#include "client/common/Constant.h"
#include "client/config/LoadConfigSystem.h"
#include "client/config/Table.h"
#include "client/framework/GameContext.h"
#include "client/net/SocketSystem.h"
#include "client/ui/framework/UISystem.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "protocol.pb.h"

namespace Brisko {

using Velmora::Core::GameContext;
namespace W = BattleWidgets;

namespace {

// Slots made per battle screen, in two rows of five. Players past the tenth stay in the list but
// are not drawn.
constexpr int kSlots = 10;
constexpr int kSlotColumns = 5;
constexpr float kSlotGap = 10;
constexpr int32_t kStateNotReady = 1;
// The player is out of the match: his slot shows its state mark, and for the local player
// DealMyData opens DiePanel.
constexpr int32_t kStateOut = 4;
constexpr int32_t kGuideRoom = 4;

// Effects move the limit by what the server says; a faulty number must not overflow it.
int32_t SaturatedSum(int32_t limit, int64_t change) {
  // The sum is formed in 64 bits and then clamped, so 2147483647 + 1 stays at 2147483647 instead
  // of wrapping.
  return static_cast<int32_t>(std::clamp<int64_t>(limit + change, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

std::string DisplayName(const std::string& name, uint32_t uid) {
  return name.empty() ? std::to_string(uid) : name;
}

Engine::Widget* Owner(Engine::UI::Button* button) {
  return button ? button->Owner() : nullptr;
}

}  // namespace

// Appends without clearing, so InitPlayerInfo empties the list first; otherwise a second screen
// would leave six entries, the first three stale. ShowItems fills the buttons in this order.
void BattleSystem::InitItem() {
  UIBattleView* view = View.Get();
  if (!view) return;
  for (Engine::UI::Button* item : {view->Item1, view->Item2, view->Item3}) myItems.emplace_back(item);
}

// Builds the ten slots for a new screen from the players list, which may have been filled by
// notices before the screen existed, then draws any record that was waiting for the slots.
void BattleSystem::InitPlayerInfo() {
  // A new battle screen: whatever the lists held belonged to a screen that is gone.
  playerItems.clear();
  myItems.clear();
  InitItem();
  UIBattleView* view = View.Get();
  if (!view) return;
  const size_t n = players.size();
  // A screen opened on a match already under way (back after a drop) shows the points won so far;
  // the records that brought them may have come before these slots.
  const bool running = CurrentRoomState == static_cast<int32_t>(Constant::RoomState::RoomState2);
  for (int i = 0; i < kSlots; ++i) {
    Engine::Widget* slot = W::CloneUnder(view->PlayerPanel, view->Users);
    if (!slot) continue;
    W::PlaceInGrid(slot, i, kSlotColumns, kSlotGap);
    if (static_cast<size_t>(i) < n)
      // A watcher may come in mid-match or between rounds, when the seats' points are not all 0.
      DrawSlot(slot, FromRoomNotice(players[i]), running || Watching);
    else
      ResetSlot(slot, "0");
    playerItems.emplace_back(slot);
  }
  // Comes after the loop because SlotOf searches playerItems. The exchange empties the pending
  // record before it is drawn, so it is used once.
  if (_pendingMine) {
    const quarn::PBPlayerInfo mine = *std::exchange(_pendingMine, nullptr);
    if (Engine::Widget* slot = SlotOf(mine.uid())) ReloadOnePlayer(slot, mine);
  }
}

// Without a battle screen on top it opens one and stops, as there are no slots to redraw yet.
// Otherwise slot i takes players[i] and the remaining slots become free: with three players, slots
// 3 to 9 are reset.
void BattleSystem::ReloadPlayerInfos() {
  auto* ui = Velmora::Core::UI::UISystem::Instance();
  if (!ui) return;
  if (!ui->GetTop<UIBattleModel>()) {
    ui->Show<UIBattleModel>(BattleParams{});
    return;
  }
  for (size_t i = 0; i < playerItems.size() && i < kSlots; ++i) {
    Engine::Widget* slot = playerItems[i].Get();
    if (!slot) continue;
    if (i < players.size())
      ReloadOnePlayer(slot, FromRoomNotice(players[i]));
    else
      ResetSlot(slot, "0");
  }
}

// Fills out the local player's entry in a room notice. An entry without cards, items, effects or
// countdown, drawn as it is, would make DealMyData wipe the hand. So the last full record is used
// with the notice's name, score, state and head: five held cards and a notice with score 3 give
// the five cards and score 3. Other players' entries pass unchanged.
quarn::PBPlayerInfo BattleSystem::FromRoomNotice(const quarn::PBPlayerInfo& player) const {
  if (!_lastMine || !account || player.uid() != account->User.Uid) return player;
  // A record that brings any of these is the server's full word on them.
  if (player.has_nextpicktime() || player.cards_size() > 0 || player.items_size() > 0 ||
      player.buffs_size() > 0)
    return player;
  quarn::PBPlayerInfo completed = *_lastMine;
  completed.set_name(player.name());
  completed.set_score(player.score());
  completed.set_state(player.state());
  // An absent address must be cleared, or the one from the older record would remain.
  if (player.has_wx_headurl())
    completed.set_wx_headurl(player.wx_headurl());
  else
    completed.clear_wx_headurl();
  return completed;
}

// Turns a slot back into a free seat with its invite button. Overwriting the uid text matters:
// SlotOf finds slots by it and would otherwise still return this one for the old player.
void BattleSystem::ResetSlot(Engine::Widget* slot, const std::string& uid) {
  if (!slot) return;
  ShowHead(slot, nullptr);
  W::SetShown(slot->Find("PlayerState"), true);
  W::SetText(slot, "Uid", uid);
  W::SetText(slot, "Name", "");
  W::SetText(slot, "CardCountImage/CardCount", "0");
  Engine::Widget* invite = slot->Find("Invite");
  W::SetShown(invite, true);
  // Drops the handlers of the earlier use, so they cannot fire for the free seat.
  if (auto* button = invite ? invite->GetComponent<Engine::UI::Button>() : nullptr) button->OnClick.Clear();
}

// Draws one player. For the local player in a running round it goes on to DealMyData, so redrawing
// his slot also rebuilds hand, effects and items. Without withScore the score text is left as it
// stands.
void BattleSystem::DrawSlot(Engine::Widget* slot, const quarn::PBPlayerInfo& p, bool withScore) {
  Engine::Widget* head = slot->Find("HeadIcon");
  if (p.has_wx_headurl() && !p.wx_headurl().empty()) {
    // The default head comes first, since ShowHead also cancels the picture this image was waiting
    // for. After the download call it would cancel the new request; before it, a picture meant for
    // the slot's previous player cannot land here.
    ShowHead(slot, DefaultHead(p.uid()));
    DownLoadImgUserHead(p.wx_headurl(), ImageRef(head ? head->GetComponent<Engine::UI::Image>() : nullptr));
  } else {
    ShowHead(slot, DefaultHead(p.uid()));
  }
  // Hides the mark for every state but "not ready"; the score branch below shows it again for a
  // player who is out.
  W::SetShown(slot->Find("PlayerState"), p.state() == kStateNotReady);
  W::SetText(slot, "Uid", std::to_string(p.uid()));
  W::SetShown(slot->Find("Invite"), false);
  W::SetText(slot, "Name", DisplayName(p.name(), p.uid()));
  if (withScore) {
    W::SetText(slot, "CardCountImage/CardCount", std::to_string(p.score()));
    if (p.state() == kStateOut) W::SetShown(slot->Find("PlayerState"), true);
  }
  if (account && p.uid() == account->User.Uid &&
      CurrentRoomState == static_cast<int32_t>(Constant::RoomState::RoomState2))
    DealMyData(p);
}

void BattleSystem::ReloadOnePlayer(Engine::Widget* slot, const quarn::PBPlayerInfo& player) {
  if (slot) DrawSlot(slot, player, true);
}

// Takes one player's record: keeps it, updates the list, then redraws his slot.
void BattleSystem::OnUserState(int, const quarn::PBUserStateNotify* ack) {
  if (!ack || !IsMyRoom(ack->room_id()) || !ack->has_info()) return;
  const quarn::PBPlayerInfo& info = ack->info();
  // Kept only while the round runs, for FromRoomNotice to complete later room notices with.
  if (account && info.uid() == account->User.Uid &&
      CurrentRoomState == static_cast<int32_t>(Constant::RoomState::RoomState2))
    _lastMine = std::make_unique<quarn::PBPlayerInfo>(info);
  auto known =
      std::find_if(players.begin(), players.end(), [&](const auto& p) { return p.uid() == info.uid(); });
  if (known != players.end()) {
    // The list takes over state and score, so a screen built later starts from current values.
    known->set_state(info.state());
    known->set_score(info.score());
  }
  if (Engine::Widget* slot = SlotOf(info.uid())) {
    ReloadOnePlayer(slot, info);
    return;
  }
  // The room's notices can outrun the battle screen's layout: the own full record (hand, effects,
  // countdown) is kept and drawn when the slots are made, instead of being lost.
  if (account && info.uid() == account->User.Uid) {
    GameContext::LogWarning("[Battle] own state before the battle screen's slots; drawn once they exist");
    _pendingMine = std::make_unique<quarn::PBPlayerInfo>(info);
  }
}

// The visible uid text serves as the key, so a slot can be found only after DrawSlot has written
// it. Returns null when no slot shows this uid.
Engine::Widget* BattleSystem::SlotOf(uint32_t uid) const {
  const std::string text = std::to_string(uid);
  for (const auto& ref : playerItems)
    if (Engine::Widget* slot = ref.Get(); slot && W::GetText(slot, "Uid") == text) return slot;
  return nullptr;
}

// Rebuilds everything the local player sees from one full record: the old hand, effects and items
// are cleared before the new ones are drawn, so whatever the record lacks disappears from the
// screen.
void BattleSystem::DealMyData(const quarn::PBPlayerInfo& player) {
  UIBattleView* view = View.Get();
  if (view) view->DieCountdownTime = player.nextpicktime();
  ClearHand();
  const std::vector<int32_t> hand = ExpandHand(player);
  // Starts from the base count in every call, and the effects add up on it before ShowCardLimit
  // draws the result once: effect 2 with 2 and effect 3 with 1 end at the base plus 1.
  int32_t limit = Constant::MyCardInitCount;
  ClearBuffs();
  // Done before the loop, in which effect 6 calls UpdateStatus on the same object.
  if (CowCrash::Instance().CheckNeedClear(player)) CowCrash::Instance().ForceClear();
  for (const auto& buff : player.buffs()) ShowBuff(buff, limit);
  ShowCardLimit(limit);
  PlaceHand(hand);
  // ShowItems adds a handler to each button it fills. Without this step a button would keep its
  // old ones too, and one tap would send several requests.
  for (auto& item : myItems) ClearItem(item.Get());
  ClearItemGuideFinger();
  ShowItems(player);
  // Has to follow the effects: it blanks texts and hides a panel that ShowBuff may have just
  // filled.
  if (player.state() == kStateOut && view) {
    W::SetShown(view->DiePanel, true);
    W::SetShown(Owner(view->BtnExit), true);
    // The limit keeps its number beside its label; the countdown has nothing left to count.
    StopPickCountdown();
    if (view->Buff4Text) view->Buff4Text->Value = "";
    if (view->Buff4TimeText) view->Buff4TimeText->Value = "";
    W::SetShown(view->Buff5Panel, false);
    if (view->Buff5TimeText) view->Buff5TimeText->Value = "";
  }
}

// Applies one effect by id. Only ids 2 and 3 change the limit, which the caller passes through all
// effects; an unknown id is ignored.
void BattleSystem::ShowBuff(const quarn::PBBuffInfo& buff, int32_t& limit) {
  UIBattleView* view = View.Get();
  switch (buff.id()) {
    case 1:
      if (view && view->Fog) {
        W::SetShown(view->Fog->Owner(), true);
        // The value is the number of cards still to be gained before the fog goes, as the text
        // tells the player.
        W::SetText(view->Fog->Owner(), "Tips", "获得 " + std::to_string(buff.value()) + " 张牌后消失");
      }
      break;
    case 2:
      limit = SaturatedSum(limit, buff.effect());
      break;
    case 3:
      // Widened before the sign changes, because negating the lowest 32-bit value would overflow.
      limit = SaturatedSum(limit, -static_cast<int64_t>(buff.effect()));
      if (MyCurrentRoomType == kGuideRoom) OfferCountdownGuide();
      break;
    case 4:
      if (view && view->Buff4Text) view->Buff4Text->Value = "免疫他人道具效果";
      if (view) view->Buff4Time = buff.value();
      break;
    case 5:
      if (view) {
        W::SetShown(view->Buff5Panel, true);
        view->Buff5Time = buff.value();
      }
      break;
    case 6:
      CowCrash::Instance().UpdateStatus(view ? view->LayoutScrollView : nullptr, buff.effect(), buff.value(),
                                        0.2f, 1.0f);
      break;
    case 7:
      if (view) {
        W::SetShown(view->StartCountDownPanel, true);
        view->StartCountDownTime = buff.value();
      }
      break;
    default:
      break;
  }
}

// Fills the buttons from the highest item id down. With ids 2, 9, 5 and 7 and three buttons, 9, 7
// and 5 are shown and 2 is only counted in the warning.
void BattleSystem::ShowItems(const quarn::PBPlayerInfo& player) {
  std::vector<quarn::PBItemInfo> items(player.items().begin(), player.items().end());
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.id() > b.id(); });
  if (items.size() > myItems.size())
    GameContext::LogWarningFormat("[Battle] {0} items held, {1} buttons: the lowest ids are not shown",
                                  items.size(), myItems.size());
  for (size_t i = 0; i < items.size() && i < myItems.size(); ++i) {
    Engine::UI::Button* button = myItems[i].Get();
    if (!button) continue;
    const int32_t id = items[i].id();
    Engine::Widget* w = button->Owner();
    W::SetText(w, "ItemId", std::to_string(id));
    const sheet::ItemDefine* item = table ? table->GetItemByID(id) : nullptr;
    // An item missing from the table is logged but still gets its id and its tap handler, with an
    // empty name.
    if (!item) GameContext::LogError("item config == null!!!!!!!!!!!!!!!!!!!!!!!!!" + std::to_string(id));
    W::SetText(w, "Name", item ? item->Name : "");
    std::shared_ptr<const Engine::Sprite> picture;
    if (item && configSystem) {
      auto it = configSystem->itemImageSprites.find(item->ID);
      if (it != configSystem->itemImageSprites.end()) picture = it->second;
    }
    // A picture that failed to load is kept as an empty one.
    if (picture && picture->Empty()) picture = nullptr;
    if (item && !picture)
      GameContext::LogError("item image config is null!!!!!!!!!!!!!!!!!!!!!!!!!" + std::to_string(id));
    W::SetSprite(w, "", picture);
    if (auto* image = w->GetComponent<Engine::UI::Image>()) {
      // Without its picture the button draws nothing but still takes taps: the item is usable.
      image->Enabled = true;
      // Set both ways because the buttons are reused: an alpha of 0 left by an earlier item would
      // hide the next one's picture.
      image->Tint.A = picture ? 255 : 0;
    }
    if (MyCurrentRoomType == kGuideRoom) OfferItemGuide(button, id, player);
    // The id is captured by value, as the handler runs long after this loop and its list are gone.
    button->OnClick.Add(Engine::Delegate<void()>::FromCallable([this, id] { UseItem(id); }));
  }
}

// Only asks the server; the button keeps its item until the next own record redraws the row. The
// matching guide panel closes without waiting for an answer.
void BattleSystem::UseItem(int32_t itemId) {
  quarn::PBUseItemREQ req;
  req.set_item_id(itemId);
  if (auto* socket = SocketSystem::Instance()) socket->Send(req, account ? account->User.RoomId : 1);
  CloseGuidePanel(GetGuideIndexByItemId(itemId));
}

// Blanks the effect displays so that ShowBuff starts from nothing and an ended effect leaves no
// trace. The limit text goes too, and ShowCardLimit writes it again.
void BattleSystem::ClearBuffs() {
  UIBattleView* view = View.Get();
  if (!view) return;
  if (view->Fog) W::SetShown(view->Fog->Owner(), false);
  if (view->CardLimitText) view->CardLimitText->Value = "";
  if (view->Buff4Text) view->Buff4Text->Value = "";
  if (view->Buff4TimeText) view->Buff4TimeText->Value = "";
  if (W::IsShown(view->Buff5Panel)) {
    W::SetShown(view->Buff5Panel, false);
    if (view->Buff5TimeText) view->Buff5TimeText->Value = "";
  }
  if (W::IsShown(view->StartCountDownPanel)) {
    W::SetShown(view->StartCountDownPanel, false);
    if (view->StartCountDownTimeText) view->StartCountDownTimeText->Value = "";
  }
}

void BattleSystem::ClearItem(Engine::UI::Button* button) {
  if (!button) return;
  button->OnClick.Clear();
  W::SetText(button->Owner(), "ItemId", "");
  W::SetText(button->Owner(), "Name", "");
  W::SetSprite(button->Owner(), "", nullptr);
}

// Writes one line on who used which item on whom, with "自己" in place of the name when user and
// target are the same. An item missing from the table leaves its name empty.
void BattleSystem::OnUserUseItemNotify(int, const quarn::PBUserUseItemNotify* ack) {
  if (!ack || !IsMyRoom(ack->room_id())) return;
  const std::string target = ack->uid() == ack->target() ? "自己" : ack->targetname();
  const sheet::ItemDefine* item = table ? table->GetItemByID(ack->item_id()) : nullptr;
  UIBattleView* view = View.Get();
  if (!view || !view->Tips) return;
  W::SetText(view->Tips, "Text", ack->uidname() + " 对 " + target + " 使用了 " + (item ? item->Name : ""));
  W::SetShown(view->Tips, true);
  // Start time of the message in Unix seconds; a later message overwrites both text and time.
  view->TipsShowTime = Engine::Time::UnixSeconds();
  if (account && ack->uid() == account->User.Uid) OfferItemUseGuide();
}

}  // namespace Brisko
