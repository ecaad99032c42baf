// The shared card board: the start of a match, building the layers and cards, updates, and the
// clear between two rounds of a private room.
//
// The engine measures y downwards, so the board's rows, which run down the screen, are positive
// offsets here: an origin (3, 2) lies 159 right of and 120 below its layer's top-left corner, and
// the layers sit 30 right of and 10 below the board's top-left corner.
#include <algorithm>
#include <cmath>
#include <utility>

#include "battle/BattleWidgets.h"
#include "client/battle/BattleSystem.h"
#include "client/battle/UIBattleModel.h"
#include "client/battle/UIBattleView.h"
#include "client/battle/cows/CowCrash.h"
#include "client/common/Constant.h"
#include "client/config/LoadConfigSystem.h"
#include "client/config/Table.h"
#include "client/framework/GameContext.h"
#include "client/ui/framework/UISystem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "protocol.pb.h"

namespace Brisko {

using Velmora::Core::GameContext;
namespace W = BattleWidgets;

namespace {

constexpr size_t kCorners = 4;
// Layers made ahead of their cards. A real pile has a few dozen; a start notice announcing billions
// would freeze the game making empty layers, and a card above these gets its layer when it comes.
constexpr uint32_t kMostLayersAhead = 1024;

struct Origin {
  int32_t X = 0;
  int32_t Y = 0;
};

// The card's top-left quarter from any of its quarters; an unknown angle counts as the top-left one.
Origin OriginOf(const quarn::PBPosInfo& entry) {
  const int32_t angle = entry.angle();
  const bool right = angle == 2 || angle == 4;
  const bool bottom = angle == 3 || angle == 4;
  return {entry.x() - (right ? 1 : 0), entry.y() - (bottom ? 1 : 0)};
}

// Half a grid step times the origin, truncated toward zero to whole units.
float HalfSteps(int32_t gridSize, int32_t steps) {
  return static_cast<float>(std::trunc(gridSize * 0.5 * steps));
}

}  // namespace

void BattleSystem::OnStartGame(int, const quarn::PBRoomStartNotify* ack) {
  if (!ack || !IsMyRoom(ack->room_id())) return;
  if (loadCardSuccess || !cardGuid.empty()) {
    // Card indexes start again with every match: over an old board the new cards would be taken for
    // old ones and never drawn.
    GameContext::LogWarningFormat(
        "[Battle] start notice for room {0} over the last match's board; clearing it", ack->room_id());
    ClearCardData();
  }
  _lastMine.reset();
  cards.assign(ack->pos().begin(), ack->pos().end());
  maxCardLayout = ack->all_height();
  CurrentRoomState = static_cast<int32_t>(Constant::RoomState::RoomState2);
  ++_boardGeneration;
  auto* ui = Velmora::Core::UI::UISystem::Instance();
  if (ui && !ui->GetTop<UIBattleModel>()) {
    // A start with no battle screen to build on: open one, and build once it is there.
    GameContext::LogWarningFormat("[Battle] start notice for room {0} without a battle screen; opening it",
                                  ack->room_id());
    ui->Show<UIBattleModel>(BattleParams{});
  }
  if (_context) _context->StartRoutine(StartRoutine(_boardGeneration, cards));
}

Engine::Routine BattleSystem::StartRoutine(uint64_t generation, std::vector<quarn::PBPosInfo> entries) {
  auto screenReady = [] {
    auto* ui = Velmora::Core::UI::UISystem::Instance();
    auto* model = ui ? ui->GetTop<UIBattleModel>() : nullptr;
    return model && model->GetView<UIBattleView>();
  };
  while (!screenReady()) {
    co_await Engine::NextFrame{};
    if (generation != _boardGeneration) co_return;
  }
  auto* view = Velmora::Core::UI::UISystem::Instance()->GetTop<UIBattleModel>()->GetView<UIBattleView>();
  if (View.Get() != view) InitData(view);
  CloseQueueScreen();
  W::SetShown(view->PreparePanel, false);
  if (view->BtnExit) W::SetShown(view->BtnExit->Owner(), false);
  ShowWatching();
  cards = std::move(entries);
  InitCardInfos();
  loadCardSuccess = true;
}

void BattleSystem::InitCardInfos() {
  if (cards.empty()) return;
  for (const auto& entry : cards) cardCount[entry.index()][entry.angle()] = 1;
  if (maxCardLayout >= kMostLayersAhead)
    GameContext::LogWarningFormat(
        "[Battle] the start notice says the pile is {0} layers high; making {1} now, "
        "the rest as cards need them",
        static_cast<uint64_t>(maxCardLayout) + 1, kMostLayersAhead);
  const uint32_t ahead = std::min(maxCardLayout, kMostLayersAhead - 1);
  for (uint32_t h = 0; h <= ahead; ++h) CreateLayer(static_cast<int32_t>(h));
  for (const auto& entry : cards)
    if (!cardGuid.contains(entry.index())) AddCard(entry);
  isShowGuide(0, "");
  CowCrash::Instance().Init();
}

Engine::Widget* BattleSystem::CreateLayer(int32_t height) {
  UIBattleView* view = View.Get();
  if (!view || !view->CardLayout || !view->Layout) return nullptr;
  Engine::Widget* layer = W::CloneUnder(view->CardLayout, view->Layout);
  W::PlaceTopLeft(layer, OffSet_X, -OffSet_Y);
  layer->Rect.Depth = static_cast<float>(height);
  W::SetShown(layer, false);
  // Layers stay in ascending height among the board's children, so a higher layer draws above.
  auto above = cardLayouts.upper_bound(height);
  if (above != cardLayouts.end())
    if (Engine::Widget* next = above->second.Get()) layer->SetSiblingIndex(next->SiblingIndex());
  cardLayouts[height] = WidgetRef(layer);
  return layer;
}

Engine::Widget* BattleSystem::LayerFor(int32_t height) {
  auto it = cardLayouts.find(height);
  if (it != cardLayouts.end())
    if (Engine::Widget* layer = it->second.Get()) return layer;
  GameContext::LogWarningFormat("[Battle] card on height {0} has no layer (top is {1}); adding the layer",
                                height, maxCardLayout);
  return CreateLayer(height);
}

void BattleSystem::AddCard(const quarn::PBPosInfo& entry) {
  cardGuid.insert(entry.index());
  UIBattleView* view = View.Get();
  Engine::Widget* layer = LayerFor(entry.height());
  if (!view || !layer) return;
  W::SetShown(layer, true);
  Engine::Widget* card = W::CloneUnder(view->CardPanel, layer);
  if (!card) return;
  const Origin origin = OriginOf(entry);
  W::PlaceTopLeft(card, HalfSteps(GridSizeX, origin.X), HalfSteps(GridSizeY, origin.Y));
  card->Rect.Depth = static_cast<float>(entry.height());
  const sheet::CardDefine* kind = table ? table->GetCardByID(entry.id()) : nullptr;
  if (!kind) {
    GameContext::LogError("------------------------------->carConfig is null" + std::to_string(entry.id()));
    return;
  }
  if (configSystem) {
    auto sprite = configSystem->petsImageSprites.find(kind->ID);
    if (sprite != configSystem->petsImageSprites.end()) W::SetSprite(card, "IconBack/Icon", sprite->second);
  }
  ShowCovered(card, entry.index(), origin.X, origin.Y);
  card->SetName("card");
  cardItems[entry.index()] = WidgetRef(card);
}

void BattleSystem::ShowCovered(Engine::Widget* card, int32_t index, int32_t x, int32_t y) {
  auto corners = cardCount.find(index);
  const bool free = corners != cardCount.end() && corners->second.size() >= kCorners;
  W::SetShown(card->Find("State"), !free);
  if (!free) return;
  auto* button = card->GetComponent<Engine::UI::Button>();
  // One tap action per card, however many entries and updates name it.
  if (!button || button->OnClick.Count() > 0) return;
  const WidgetRef ref(card);
  button->OnClick.Add(
      Engine::Delegate<void()>::FromCallable([this, ref, x, y, index] { TapCard(ref, x, y, index); }));
}

void BattleSystem::OnRoomCardUpdate(int, const quarn::PBRoomCardUpdateNotify* ack) {
  if (!ack || !IsMyRoom(ack->room_id())) return;
  cards.assign(ack->pos().begin(), ack->pos().end());
  if (_context) _context->StartRoutine(UpdateRoutine(_boardGeneration, ack->remove_index(), cards));
}

Engine::Routine BattleSystem::UpdateRoutine(uint64_t generation, int32_t removeIndex,
                                            std::vector<quarn::PBPosInfo> entries) {
  while (!loadCardSuccess) {
    co_await Engine::NextFrame{};
    if (generation != _boardGeneration) co_return;
  }
  if (generation != _boardGeneration) co_return;
  // Each update brings its own entries: one that waited for the board keeps them, so neither the
  // start's entries nor an earlier waiting update's are lost.
  cards = std::move(entries);
  ReloadCardInfo(removeIndex);
}

void BattleSystem::ReloadCardInfo(int32_t removeIndex) {
  if (auto it = cardItems.find(removeIndex); it != cardItems.end()) {
    Engine::Scene::Destroy(it->second.Get());
    cardItems.erase(it);
  }
  for (const auto& entry : cards) cardCount[entry.index()][entry.angle()] = 1;
  for (const auto& entry : cards) {
    auto it = cardItems.find(entry.index());
    if (it != cardItems.end()) {
      if (Engine::Widget* card = it->second.Get()) {
        const Origin origin = OriginOf(entry);
        ShowCovered(card, entry.index(), origin.X, origin.Y);
      }
    } else if (!cardGuid.contains(entry.index())) {
      AddCard(entry);
    }
  }
  // A card freed under the tutorial's hint is one the player should see.
  PlaceGuidePanel();
}

void BattleSystem::ClearCardData() {
  cards.clear();
  for (auto& [index, card] : cardItems) Engine::Scene::Destroy(card.Get());
  cardItems.clear();
  for (auto& [height, layer] : cardLayouts) Engine::Scene::Destroy(layer.Get());
  cardLayouts.clear();
  maxCardLayout = 0;
  cardGuid.clear();
  cardCount.clear();
  for (auto& item : myItems) ClearItem(item.Get());
  for (auto& card : myCardItems) Engine::Scene::Destroy(card.Get());
  myCardItems.clear();
  ClearBuffs();
  if (UIBattleView* view = View.Get()) {
    W::SetShown(view->DiePanel, false);
    if (_outBannerText) W::SetText(view->DiePanel, "Text", *std::exchange(_outBannerText, std::nullopt));
    view->DieCountdownTime = 0;
    W::SetShown(view->PreparePanel, true);
    if (view->BtnExit) W::SetShown(view->BtnExit->Owner(), true);
    if (view->Countdown) view->Countdown->Value = "";
  }
  ShowWatching();
  loadCardSuccess = false;
  ++_boardGeneration;
  _lastMine.reset();
  if (UIBattleView* view = View.Get()) {
    if (view->CardLimitText) view->CardLimitText->Value = std::to_string(Constant::MyCardInitCount);
    W::SetWidth(view->UserCards, GridSizeX * Constant::MyCardInitCount + 5);
  }
  CowCrash::Instance().Dispose();
  Myrank = 0;
  MyScore = 0;
}

}  // namespace Brisko
