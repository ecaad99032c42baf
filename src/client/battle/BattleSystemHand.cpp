// Picking a free card, the hand row with its limit, and the clear animation of three of a kind.
#include <algorithm>

#include "battle/BattleWidgets.h"
#include "client/account/AccountSystem.h"
#include "client/audio/AudioManager.h"
#include "client/battle/BattleSystem.h"
#include "client/battle/UIBattleView.h"
#include "client/common/Constant.h"
#include "client/config/LoadConfigSystem.h"
#include "client/config/Table.h"
#include "client/framework/GameContext.h"
#include "client/net/SocketSystem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Text.h"
#include "protocol.pb.h"

namespace Brisko {

using Velmora::Core::GameContext;
namespace W = BattleWidgets;

namespace {

// How long the three copies stay up: OnRemoveCardNotify hands it to WaitToDeal, whose callback
// destroys them. A longer "clearCard" animation would be cut off.
constexpr double kClearSeconds = 0.8;
// The panel's width follows this count, but the offsets built from (k - 1) centre the row only for
// three, so both must change together.
constexpr int kClearCards = 3;
// A hand is out one card past its limit; a record of far more is faulty, and a widget for each card
// would freeze the game.
constexpr size_t kMostHandCards = 64;

}  // namespace

// The animation and the pick are independent: if the widget is already gone the request is still
// sent, as it needs just the position and the index.
void BattleSystem::TapCard(WidgetRef card, int32_t x, int32_t y, int32_t index) {
  // A watcher's taps take nothing: the server would refuse the pick anyway.
  if (Watching) return;
  if (Engine::Widget* w = card.Get())
    if (auto* animator = w->GetComponent<Engine::UI::Animator>()) animator->Play("card");
  OnClickCard(x, y, index);
}

// Sends the request and changes nothing on the board or in the hand; the row changes when the
// server's messages arrive.
void BattleSystem::OnClickCard(int32_t x, int32_t y, int32_t index) {
  PlayClickCardAudio();
  quarn::PBPickCardREQ req;
  req.set_x(x);
  req.set_y(y);
  req.set_index(index);
  // Room id 1 stands for "in no room": LeaveRoom and ClearAllData set it too.
  if (auto* socket = SocketSystem::Instance()) socket->Send(req, account ? account->User.RoomId : 1);
}

void BattleSystem::PlayClickCardAudio() {
  if (account && account->audioManager) account->audioManager->PlayAudioEffectA("ClickCard");
}

// The answer is not used. The hand is redrawn from the player's own record, which reaches
// DealMyData through OnUserState.
void BattleSystem::OnPickCard(int, const quarn::PBPickCardACK*) {}

// Must run before PlaceHand, which takes each position from the size of this list: with old
// entries left in, the new row would start to their right.
void BattleSystem::ClearHand() {
  for (auto& card : myCardItems) Engine::Scene::Destroy(card.Get());
  myCardItems.clear();
}

// Turns the record's (id, count) pairs into one entry per card, in the record's order: (5, 2) and
// (9, 1) give 5, 5, 9.
std::vector<int32_t> BattleSystem::ExpandHand(const quarn::PBPlayerInfo& player) {
  std::vector<int32_t> kinds;
  int64_t total = 0;
  for (const auto& held : player.cards()) {
    // A negative count adds nothing here and nothing in the loop below. The 64-bit sum keeps large
    // faulty counts from overflowing.
    total += std::max(held.count(), 0);
    // The total goes on counting past the cap, so the warning can tell the real number: 60 and 10
    // cards give 64 entries and a total of 70.
    for (int32_t n = 0; n < held.count() && kinds.size() < kMostHandCards; ++n) kinds.push_back(held.id());
  }
  if (total > static_cast<int64_t>(kMostHandCards))
    GameContext::LogWarningFormat("[Battle] a hand of {0} cards; showing the first {1}", total,
                                  kMostHandCards);
  return kinds;
}

void BattleSystem::ShowCardLimit(int32_t limit) {
  // Effects can push the limit below zero, which would give a negative number and width.
  limit = std::max(limit, 0);
  UIBattleView* view = View.Get();
  if (!view) return;
  if (view->CardLimitText) view->CardLimitText->Value = std::to_string(limit);
  // One grid step per allowed card plus 5, so a limit of 0 still leaves a strip 5 wide.
  W::SetWidth(view->UserCards, static_cast<float>(limit) * GridSizeX + 5);
}

// Clones the card template for the hand row and the clear animation. Returns null when the screen
// is gone, the table lacks the kind or cloning fails; callers skip such a card.
Engine::Widget* BattleSystem::CardCopy(int32_t kind, Engine::Widget* parent) {
  UIBattleView* view = View.Get();
  const sheet::CardDefine* card = table ? table->GetCardByID(kind) : nullptr;
  if (!view || !card) return nullptr;
  Engine::Widget* copy = W::CloneUnder(view->CardPanel, parent);
  if (!copy) return nullptr;
  if (configSystem) {
    // A kind without a picture still yields a copy, with the icon it was cloned with.
    auto sprite = configSystem->petsImageSprites.find(card->ID);
    if (sprite != configSystem->petsImageSprites.end()) W::SetSprite(copy, "IconBack/Icon", sprite->second);
  }
  // Hand and clear copies show the picture only: never covered, never tappable.
  W::SetShown(copy->Find("State"), false);
  return copy;
}

// Appends to the row. The position comes from the cards placed so far, not from the loop, so a
// skipped kind leaves no gap: of 5, an unknown kind and 9, the 9 stands at one GridSizeX.
void BattleSystem::PlaceHand(const std::vector<int32_t>& kinds) {
  UIBattleView* view = View.Get();
  if (!view) return;
  for (int32_t kind : kinds) {
    Engine::Widget* card = CardCopy(kind, view->MyCardPanel);
    if (!card) continue;
    W::PlaceTopLeft(card, static_cast<float>(myCardItems.size() * GridSizeX), 0);
    myCardItems.emplace_back(card);
  }
}

// Empties the whole hand row and shows three copies of the cleared kind instead. PlaceHand fills
// the row again when the player's own record is next drawn.
void BattleSystem::OnRemoveCardNotify(int, const quarn::PBRemoveCardNotify* ack) {
  if (!ack || !IsMyRoom(ack->room_id())) return;
  CloseGuidePanel(0);
  ClearHand();
  // Copies left from an earlier clear go first, even when there is no screen to put new ones on.
  for (auto& card : clearAnimalList) Engine::Scene::Destroy(card.Get());
  UIBattleView* view = View.Get();
  if (view) W::SetWidth(view->AnimationPanel, kClearCards * GridSizeX);
  clearAnimalList.clear();
  if (!view) return;
  for (int k = 0; k < kClearCards; ++k) {
    Engine::Widget* card = CardCopy(ack->card_id(), view->AnimationPanel);
    if (!card) continue;
    // Centred in the panel: the middle card's centre on the panel's centre.
    card->Rect.AnchorMin = card->Rect.AnchorMax = {0.5f, 0.5f};
    card->Rect.Pivot = {0.5f, 0.5f};
    // For k = 0, 1, 2 the offsets are -GridSizeX, 0 and +GridSizeX.
    card->Rect.AnchoredPosition = {static_cast<float>((k - 1) * GridSizeX), 0};
    clearAnimalList.emplace_back(card);
  }
  // The list is read when the callback runs, so each reference is resolved again: a copy may have
  // been destroyed by then.
  DelayAnimation([this] {
    for (auto& card : clearAnimalList)
      if (Engine::Widget* w = card.Get())
        if (auto* animator = w->GetComponent<Engine::UI::Animator>()) animator->Play("clearCard");
  });
  // The view is looked up afresh because the screen may have closed meanwhile; the copies are
  // destroyed and the list emptied either way.
  WaitToDeal(kClearSeconds, [this] {
    if (UIBattleView* panel = View.Get()) W::SetWidth(panel->AnimationPanel, 0);
    for (auto& card : clearAnimalList) Engine::Scene::Destroy(card.Get());
    clearAnimalList.clear();
  });
}

}  // namespace Brisko
