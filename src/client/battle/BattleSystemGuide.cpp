// The in-battle tutorial: one hint at a time in the battle screen's hint panel, sometimes with a
// finger on the widget it is about, each hint at most once per tutorial match; and the closing
// screen when the tutorial match is won.
//
// Sections: offering and showing a hint; closing it; fingers; the hints an own state or an
// item-use message brings; the end of a tutorial match.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "battle/BattleWidgets.h"
#include "client/account/AccountSystem.h"
#include "client/battle/BattleSystem.h"
#include "client/battle/GuideTipParams.h"
#include "client/battle/UIBattleView.h"
#include "client/battle/UITipPanelModel.h"
#include "client/common/Constant.h"
#include "client/config/Table.h"
#include "client/framework/GameContext.h"
#include "client/ui/framework/UISystem.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "protocol.pb.h"

namespace Brisko {

using Velmora::Core::GameContext;
namespace W = BattleWidgets;

namespace {

constexpr int32_t kGuideRoom = static_cast<int32_t>(Constant::RoomType::GuideRoom);
constexpr int32_t kItemUseStep = 2;
constexpr int32_t kCountdownStep = 3;
constexpr int32_t kClosingStep = 4;
// Steps above this one are the item hints, whose finger follows its item from redraw to redraw.
constexpr int32_t kLastPlainStep = 4;

bool Holds(const std::optional<std::vector<int32_t>>& guides, int32_t step) {
  return guides && std::find(guides->begin(), guides->end(), step) != guides->end();
}

bool HasNegativeEffect(const quarn::PBPlayerInfo& player) {
  return std::any_of(player.buffs().begin(), player.buffs().end(),
                     [](const quarn::PBBuffInfo& b) { return b.id() == 1 || b.id() == 5 || b.id() == 6; });
}

bool HandNotEmpty(const quarn::PBPlayerInfo& player) {
  return std::any_of(player.cards().begin(), player.cards().end(),
                     [](const quarn::PBCardInfo& c) { return c.count() > 0; });
}

// The item hint an item brings for this player, or -1. An item meets at most one hint's condition.
int32_t ItemStep(int32_t itemId, const quarn::PBPlayerInfo& player) {
  if (itemId == 16) return HasNegativeEffect(player) ? 5 : -1;
  if (itemId >= 1 && itemId <= 3) return HandNotEmpty(player) ? 6 : -1;
  if (itemId >= 13 && itemId <= 15) return 7;
  if (itemId >= 10 && itemId <= 12) return 8;
  if (itemId >= 4 && itemId <= 6) return 9;
  if (itemId >= 7 && itemId <= 9) return 10;
  if (itemId >= 17 && itemId <= 19) return 11;
  return -1;
}

// The hint text of a step: the message given, else the step's row of the tutorial texts.
std::string HintText(int32_t index, const std::string& message) {
  if (!message.empty()) return message;
  if (index >= 0 && static_cast<size_t>(index) < Constant::GuideMessage.size())
    return Constant::GuideText(index);
  GameContext::LogWarningFormat("[Guide] no hint text for step {0}", index);
  return {};
}

// How many cards or cows an item of a family in sizes moves: the number its description in the
// item table states ("把手里的2张牌送给一名对手"), so the hint says what the item says.
std::optional<int32_t> AmountIn(const std::string& description) {
  const auto first = description.find_first_of("0123456789");
  if (first == std::string::npos) return std::nullopt;
  const auto end = description.find_first_not_of("0123456789", first);
  const std::string digits = description.substr(first, std::min<size_t>(end - first, 6));
  return std::stoi(digits);
}

bool HintOnScreen(const UIBattleView* view) {
  return view && W::IsShown(view->GuidePanel);
}

bool FingerShown(const UIBattleView* view) {
  const Engine::Widget* finger = view ? view->tempGuideFinger.Get() : nullptr;
  return finger && !finger->PendingDestroy();
}

template <typename F>
void ForEachGraphic(Engine::Widget* w, const F& f) {
  if (!w) return;
  for (const auto& c : w->Components())
    if (auto* g = dynamic_cast<Engine::UI::Graphic*>(c.get())) f(*g);
  for (const auto& child : w->Children()) ForEachGraphic(child.get(), f);
}

// How far (canvas units) a hint keeps from what it must not hide, and the step of its search.
constexpr float kHintMargin = 6;
constexpr float kHintSearchStep = 4;

bool Overlap(const Engine::RectF& a, const Engine::RectF& b) {
  return a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H;
}

Engine::RectF Grown(Engine::RectF r, float by) {
  return {r.X - by, r.Y - by, r.W + 2 * by, r.H + 2 * by};
}

void AddShown(std::vector<Engine::RectF>& out, const Engine::Widget* w) {
  if (w && w->ActiveInHierarchy() && !w->PendingDestroy()) out.push_back(Grown(w->WorldRect(), kHintMargin));
}

// The vertical move of a rect, within the canvas, that hides the fewest of the given rects, the
// smallest such move first: 0 where it already hides none.
float LeastHidingMove(const Engine::RectF& at, const std::vector<Engine::RectF>& keep) {
  const Engine::RectF canvas = Engine::Widget::CanvasRect();
  auto hidden = [&](float dy) {
    const Engine::RectF moved{at.X, at.Y + dy, at.W, at.H};
    return std::count_if(keep.begin(), keep.end(), [&](const Engine::RectF& k) { return Overlap(moved, k); });
  };
  float best = 0;
  auto bestHidden = hidden(0);
  const float up = canvas.Y - at.Y, down = canvas.Y + canvas.H - at.Y - at.H;
  for (float d = kHintSearchStep; bestHidden > 0 && (d <= -up || d <= down); d += kHintSearchStep)
    for (const float dy : {d, -d}) {
      if (dy < up || dy > down) continue;
      if (const auto n = hidden(dy); n < bestHidden) {
        best = dy;
        bestHidden = n;
      }
    }
  return best;
}

}  // namespace

// --- offering and showing a hint ---

bool BattleSystem::isShowGuide(int32_t index, const std::string& message) {
  UIBattleView* view = View.Get();
  if (!account || !account->IsGuide() || MyCurrentRoomType != kGuideRoom || !view || HintOnScreen(view))
    return false;
  if (index == 0) {
    guides.emplace();
    _guideUnfinishedAtStart = !account->User.FinishGuide;
  }
  // Without the list of this match (its board was never built) there is nothing to offer in.
  if (!guides || Holds(guides, index)) return false;
  Guide(index, message);
  guides->push_back(index);
  return true;
}

void BattleSystem::Guide(int32_t index, const std::string& message) {
  UIBattleView* view = View.Get();
  if (!view || !view->GuidePanel) return;
  Engine::Widget* panel = view->GuidePanel;
  W::SetText(panel, "TipMsg", HintText(index, message));
  // Heights above zero are measured up from the bottom edge of the screen, the others down from
  // the top edge; the engine measures y downwards from the anchor.
  const int32_t y = GetY(index);
  const float anchorY = y > 0 ? 1.0f : 0.0f;
  panel->Rect.AnchorMin = {0.5f, anchorY};
  panel->Rect.AnchorMax = {0.5f, anchorY};
  panel->Rect.AnchoredPosition = {panel->Rect.AnchoredPosition.X, static_cast<float>(-y)};
  W::SetShown(panel, true);
  // Drawn above everything else of the battle screen, the finger's template included.
  panel->SetAsLastSibling();
  view->currentGuideIndex = index;
  // A hint is read, never tapped: whatever its layout says, taps go through it to the board.
  ForEachGraphic(panel, [](Engine::UI::Graphic& g) { g.RaycastTarget = false; });
  PlaceGuidePanel();
}

std::vector<Engine::RectF> BattleSystem::WhatTheHintMustNotHide() const {
  std::vector<Engine::RectF> keep;
  const UIBattleView* view = View.Get();
  if (!view) return keep;
  // The free cards: the tutorial asks the player to take them, whatever the step.
  for (const auto& [index, ref] : cardItems)
    if (Engine::Widget* card = ref.Get(); card && !W::IsShown(card->Find("State"))) AddShown(keep, card);
  AddShown(keep, view->tempGuideFinger.Get());
  // The hand with its limit and countdown, and the items, matter in every step of a match.
  AddShown(keep, view->Countdown ? view->Countdown->Owner() : nullptr);
  AddShown(keep, view->CardLimitText ? view->CardLimitText->Owner() : nullptr);
  AddShown(keep, view->UserCards);
  for (Engine::UI::Button* item : {view->Item1, view->Item2, view->Item3})
    AddShown(keep, item ? item->Owner() : nullptr);
  if (view->currentGuideIndex == 1) AddShown(keep, view->Users);
  if (view->currentGuideIndex == kItemUseStep) AddShown(keep, view->Tips);
  return keep;
}

void BattleSystem::PlaceGuidePanel() {
  UIBattleView* view = View.Get();
  Engine::Widget* panel = view ? view->GuidePanel : nullptr;
  if (!panel || !W::IsShown(panel)) return;
  // Searched from the step's own place each time, so the hint goes back there once it hides nothing.
  panel->Rect.AnchoredPosition.Y = static_cast<float>(-GetY(view->currentGuideIndex));
  const Engine::Widget::Geometry at = panel->ComputeGeometry();
  const float dy = LeastHidingMove(at.World, WhatTheHintMustNotHide());
  const float perUnit = at.Local.H > 0 ? at.World.H / at.Local.H : 1;
  if (dy != 0 && perUnit > 0) panel->Rect.AnchoredPosition.Y += dy / perUnit;
}

int32_t BattleSystem::GetY(int32_t index) const {
  switch (index) {
    case 1:
      return -602;
    case 2:
      return -700;
    case 3:
      return 542;
    case 4:
      return 1080;
    default:
      return 542;
  }
}

// --- closing it ---

void BattleSystem::CloseGuidePanel(int32_t index) {
  UIBattleView* view = View.Get();
  if (!account || !account->IsGuide() || !view || index != view->currentGuideIndex ||
      MyCurrentRoomType != kGuideRoom)
    return;
  W::SetShown(view->GuidePanel, false);
  Engine::Scene::Destroy(view->tempGuideFinger.Get());
  view->tempGuideFinger = {};
  if (index != 0) return;
  isShowGuide(1, "");
  view->Guide1ShowTime = Engine::Time::UnixSeconds();
}

// --- fingers ---

void BattleSystem::ShowFingerGuide(Engine::Widget* target) {
  UIBattleView* view = View.Get();
  if (!view) return;
  Engine::Scene::Destroy(view->tempGuideFinger.Get());
  view->tempGuideFinger = {};
  if (!target || !view->GuideFinger) return;
  // An anchor is an empty marker that the layout keeps hidden until a finger needs it.
  W::SetShown(target, true);
  Engine::Widget* finger = W::CloneUnder(view->GuideFinger, target);
  if (!finger) return;
  // At the anchor's own origin: the finger's pivot (its tip) on the anchor's pivot.
  finger->Rect.AnchorMin = finger->Rect.AnchorMax = target->Rect.Pivot;
  finger->Rect.AnchoredPosition = {0, 0};
  // It keeps tapping at the anchor while the hint is on screen.
  if (auto* animator = finger->GetComponent<Engine::UI::Animator>()) {
    animator->OnFinished.Add(Engine::Delegate<void(const std::string&)>::FromCallable(
        [animator](const std::string& state) { animator->Play(state); }));
    animator->Play("tap");
  }
  view->tempGuideFinger = Engine::WeakWidget(finger);
  PlaceGuidePanel();
}

void BattleSystem::ClearItemGuideFinger() {
  UIBattleView* view = View.Get();
  if (!account || !account->IsGuide() || MyCurrentRoomType != kGuideRoom || !view ||
      view->currentGuideIndex <= kLastPlainStep || !HintOnScreen(view) || !FingerShown(view))
    return;
  Engine::Scene::Destroy(view->tempGuideFinger.Get());
  view->tempGuideFinger = {};
}

int32_t BattleSystem::GetGuideIndexByItemId(int32_t itemId) const {
  if (itemId == 16) return 5;
  if (itemId < 4) return 6;
  if (itemId < 7) return 9;
  if (itemId < 10) return 10;
  if (itemId < 13) return 8;
  if (itemId <= 15) return 7;
  if (itemId < 20) return 11;
  return 0;
}

// --- the hints an own state or an item-use message brings ---

void BattleSystem::OfferItemUseGuide() {
  UIBattleView* view = View.Get();
  if (!guides || Holds(guides, kItemUseStep) || !view || !isShowGuide(kItemUseStep, "")) return;
  ShowFingerGuide(view->Tips ? view->Tips->Find("GuidePanel") : nullptr);
}

void BattleSystem::OfferCountdownGuide() {
  UIBattleView* view = View.Get();
  if (!guides || Holds(guides, kCountdownStep) || !view || !isShowGuide(kCountdownStep, "")) return;
  ShowFingerGuide(view->Countdown ? view->Countdown->Owner()->Find("GuidePanel") : nullptr);
  view->GuidePanelShowTime = Engine::Time::UnixSeconds();
}

std::optional<int32_t> BattleSystem::ItemAmount(int32_t itemId) const {
  const sheet::ItemDefine* item = table ? table->GetItemByID(itemId) : nullptr;
  return item ? AmountIn(item->Description) : std::nullopt;
}

void BattleSystem::OfferItemGuide(Engine::UI::Button* button, int32_t itemId,
                                  const quarn::PBPlayerInfo& player) {
  UIBattleView* view = View.Get();
  if (!button || !view || !account || !account->IsGuide() || !guides || MyCurrentRoomType != kGuideRoom)
    return;
  const int32_t step = ItemStep(itemId, player);
  if (step < 0) return;
  // A hint shown before is not shown again, but while it is still on screen its finger goes back
  // to the button that now holds the item.
  const bool shown = Holds(guides, step) ? step == view->currentGuideIndex && HintOnScreen(view)
                                         : isShowGuide(step, Constant::GuideText(step, ItemAmount(itemId)));
  if (shown) ShowFingerGuide(button->Owner()->Find("GuidePanel"));
}

// --- the end of a tutorial match ---

void BattleSystem::GuideEnd() {
  // The profile the server sends with the end of a won tutorial already says it is finished; the
  // tutorial is judged as it stood when this match began.
  const bool unfinished = std::exchange(_guideUnfinishedAtStart, false) && guides;
  if (!account || !(account->IsGuide() || unfinished)) return;
  if (Myrank == 1 && MyScore != 0 && guides && !Holds(guides, kClosingStep)) {
    if (unfinished || !account->User.FinishGuide) {
      OpenGuidePanelUI(kClosingStep, "");
      account->SetUserFinishGuide(true);
    }
    account->forceGuideMode = false;
  }
  if (guides) guides->clear();
}

void BattleSystem::OpenGuidePanelUI(int32_t index, const std::string& message) {
  auto* ui = Velmora::Core::UI::UISystem::Instance();
  if (!ui) return;
  GuideTipParams params;
  params.messageText = HintText(index, message);
  params.index = index;
  ui->Show<UITipPanelModel>(params);
}

}  // namespace Brisko
