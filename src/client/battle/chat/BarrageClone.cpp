/*
 * Sends chat lines flying leftwards over a frame. SendMsg takes a line widget from the shared
 * pool, or copies the template when the pool has none, gives it a random lane and colour, and
 * starts its tween. A routine run by the game context puts the widget back after kShowSeconds, so
 * lines are reused rather than made anew. The frame is measured once, by the first Ready call that
 * finds both widgets.
 */
#include "client/battle/chat/BarrageClone.h"

#include <algorithm>

#include "client/battle/chat/WidgetPool.h"
#include "client/framework/GameContext.h"
#include "client/ui/framework/UIView.h"
#include "engine/core/Routine.h"
#include "engine/scene/LayoutReader.h"
#include "engine/scene/Scene.h"
#include "engine/ui/HorizontalTween.h"
#include "engine/ui/Text.h"

namespace Brisko {

using Velmora::Core::GameContext;

namespace {

// The widest a line's box needs to be per character (a full-width character at the template's size).
constexpr float kBoxPerCharacter = 1.1f;

// Holds only a weak reference and nothing of the BarrageClone, because the line or its whole
// screen may be destroyed during the wait.
Engine::Routine StoreLater(Engine::WeakWidget line) {
  co_await Engine::WaitSeconds{BarrageClone::kShowSeconds};
  Engine::Widget* w = line.Get();
  if (!w || w->PendingDestroy()) co_return;
  if (WidgetPool* pool = WidgetPool::Shared())
    pool->StoreObject(w, WidgetPool::kBarrage);
  else
    w->SetActive(false);
}

}  // namespace

BarrageClone::BarrageClone()
    : msg{"这局我要赢！", "好快的手速", "牛来啦~", "再来一局", "厉害厉害", "求放过"} {}

void BarrageClone::Configure(const nlohmann::json& entry, Engine::LayoutReader& reader) {
  _textGoName = reader.String(entry, "textGo", _textGoName);
  _frameName = reader.String(entry, "frame", _frameName);
}

void BarrageClone::Start() {
  Ready();
}

Engine::Widget* BarrageClone::FindInScreen(const std::string& name) const {
  // The screen is the nearest widget above that carries a view; without one, the topmost widget.
  const Engine::Widget* top = Owner();
  for (const Engine::Widget* w = Owner(); w; w = w->Parent()) {
    top = w;
    if (w->GetComponent<Velmora::Core::UI::UIView>()) break;
  }
  if (!top) return nullptr;
  // The top widget's own name is tested first; the search below it runs only when that does not
  // match.
  return top->Name() == name ? const_cast<Engine::Widget*>(top) : top->FindDeep(name);
}

bool BarrageClone::Ready() {
  if (_measured) return true;
  if (!frame) frame = FindInScreen(_frameName);
  if (!textGo) textGo = FindInScreen(_textGoName);
  if (!frame || !textGo) {
    GameContext::LogWarningFormat("[Chat] the barrage needs the frame {0} and the line {1}", _frameName,
                                  _textGoName);
    // _measured stays false, so the next call searches again for whichever widget is still
    // missing.
    return false;
  }
  const Engine::RectF size = frame->LocalRect();
  screenHeight = size.W;
  scrrenWeight = size.H;
  fixheight = screenHeight / static_cast<float>(part);
  initX = scrrenWeight * 0.5f;
  InitNumList();
  _measured = true;
  return true;
}

void BarrageClone::InitNumList() {
  numList.clear();
  for (int32_t lane = 0; lane < part; ++lane) numList.push_back(lane);
}

// Draws lanes without putting them back: each lane comes up once before the list is refilled. The
// last lane of one round can still be the first of the next.
int32_t BarrageClone::GetRDNum() {
  if (numList.empty()) InitNumList();
  if (numList.empty()) return 0;
  std::uniform_int_distribution<size_t> pick(0, numList.size() - 1);
  const size_t at = pick(_random);
  const int32_t lane = numList[at];
  numList.erase(numList.begin() + static_cast<std::ptrdiff_t>(at));
  return lane;
}

Engine::Color BarrageClone::GetColor() {
  std::uniform_int_distribution<int> draw(0, 99);
  // Of the 100 equally likely values, 0 to 40 give white (41%), 41 to 70 green (30%) and 71 to 99
  // red (29%).
  const int a = draw(_random);
  if (a <= 40) return {255, 255, 255, 255};
  if (a <= 70) return {0, 255, 0, 255};
  return {255, 0, 0, 255};
}

// Counts the bytes that begin a character by skipping UTF-8 continuation bytes (10xxxxxx): "牛来啦~"
// has 10 bytes and counts as 4.
int32_t BarrageClone::CharacterCount(const std::string& utf8) {
  return static_cast<int32_t>(std::count_if(
      utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void BarrageClone::SendMsg(const std::string& line) {
  if (!Ready()) return;
  WidgetPool* pool = WidgetPool::Shared();
  Engine::Widget* w = pool ? pool->GetObject(WidgetPool::kBarrage) : nullptr;
  if (w) {
    // A tween left from the line's last flight would go on moving it against the new one.
    if (auto* tween = w->GetComponent<Engine::UI::HorizontalTween>()) tween->Kill();
    // A line kept from another screen's frame flies in this one.
    if (w->Parent() != frame) w->SetParent(frame);
    w->SetAsLastSibling();
    w->SetActive(true);
  } else {
    w = Engine::Scene::Instantiate(*textGo, frame);
    w->SetActive(true);
  }
  rdheight = GetRDNum();
  const int32_t characters = CharacterCount(line);
  w->Rect.AnchoredPosition = {initX, fixheight * static_cast<float>(rdheight) - screenHeight * 0.5f};
  w->Rect.Scale = {1, 1};
  if (auto* text = w->GetComponent<Engine::UI::Text>()) {
    text->Value = line;
    text->Tint = GetColor();
    // The box only grows: at font size 30, ten characters need 30 * 1.1 * 10 = 330, and a reused
    // line keeps that width for a shorter text.
    w->Rect.SizeDelta.X =
        std::max(w->Rect.SizeDelta.X,
                 static_cast<float>(text->FontSize) * kBoxPerCharacter * static_cast<float>(characters));
  }
  // Each character adds perCharWeight to the distance while the flight time stays the same, so the
  // speed depends on the line's length.
  const float toX = initX - scrrenWeight - static_cast<float>(characters * perCharWeight);
  Engine::UI::HorizontalTween::MoveX(w, toX, static_cast<float>(kShowSeconds));
  if (auto* context = GameContext::Instance()) context->StartRoutine(StoreLater(Engine::WeakWidget(w)));
}

}  // namespace Brisko
