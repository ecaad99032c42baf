/*
 * Flies chat lines across the battle screen. SendMsg gets a widget, sets its lane, text and
 * colour, starts its tween and queues it with the time it is due to land; Update puts landed lines
 * back into the shared pool. Nothing flies until Ready has found and measured the frame and the
 * template line. The queue is capped at kMostLines, beyond which the oldest line is reused and
 * counted as dropped.
 */
#include "client/battle/chat/BarrageClone.h"

#include <algorithm>
#include <cmath>

#include "client/battle/chat/WidgetPool.h"
#include "client/framework/GameContext.h"
#include "client/ui/framework/UIView.h"
#include "engine/core/Time.h"
#include "engine/scene/LayoutReader.h"
#include "engine/scene/Scene.h"
#include "engine/ui/HorizontalTween.h"
#include "engine/ui/Text.h"

namespace Brisko {

using Velmora::Core::GameContext;

namespace {

// The widest a line's box needs to be per character (a full-width character at the template's size).
constexpr float kBoxPerCharacter = 1.1f;

int64_t NowMicros() {
  return std::llround(Engine::Time::TimeSinceStart() * 1e6);
}

bool InFlight(const Engine::Widget* w) {
  // A widget that is gone, about to be destroyed or switched off counts as landed, whoever did it.
  return w && !w->PendingDestroy() && w->ActiveSelf();
}

}  // namespace

BarrageClone::BarrageClone()
    : msg{"这局我要赢！", "好快的手速", "牛来啦~", "再来一局", "厉害厉害", "求放过"} {}

void BarrageClone::Configure(const nlohmann::json& entry, Engine::LayoutReader& reader) {
  _textGoName = reader.String(entry, "textGo", _textGoName);
  _frameName = reader.String(entry, "frame", _frameName);
}

void BarrageClone::Start() {
  // A failure here is not final: SendMsg calls Ready again for each line.
  Ready();
}

void BarrageClone::Update() {
  const int64_t now = NowMicros();
  // Each entry lands the same kShowSeconds after it was queued, so the queue is in landing order
  // and the loop can stop at the first line not yet due.
  while (!_flying.empty() && _flying.front().storeAtMicros <= now) {
    Engine::Widget* w = _flying.front().line.Get();
    _flying.pop_front();
    if (!InFlight(w)) continue;
    if (WidgetPool* pool = WidgetPool::Shared())
      pool->StoreObject(w, WidgetPool::kBarrage);
    else
      w->SetActive(false);
  }
  ReportDropped(false);
}

void BarrageClone::OnDestroy() {
  ReportDropped(true);
}

void BarrageClone::ForgetLanded() {
  while (!_flying.empty() && !InFlight(_flying.front().line.Get())) _flying.pop_front();
}

Engine::Widget* BarrageClone::TakeLine() {
  // Besides freeing places, this leaves a line still in flight at the front whenever the queue is
  // not empty, which is why the oldest one below needs no null check.
  ForgetLanded();
  if (_flying.size() >= kMostLines) {
    // The screen is full: the oldest line gives way. Its entry goes, so its old time cannot end the
    // new line early.
    Engine::Widget* oldest = _flying.front().line.Get();
    _flying.pop_front();
    ++_dropped;
    ++_droppedUnreported;
    if (auto* tween = oldest->GetComponent<Engine::UI::HorizontalTween>()) tween->Kill();
    oldest->SetAsLastSibling();
    return oldest;
  }
  WidgetPool* pool = WidgetPool::Shared();
  Engine::Widget* w = pool ? pool->GetObject(WidgetPool::kBarrage) : nullptr;
  if (w) {
    // A tween left from the last flight would go on moving the widget against the new one.
    if (auto* tween = w->GetComponent<Engine::UI::HorizontalTween>()) tween->Kill();
    // A line kept from another screen's frame flies in this one.
    if (w->Parent() != frame) w->SetParent(frame);
    w->SetAsLastSibling();
    w->SetActive(true);
  } else {
    w = Engine::Scene::Instantiate(*textGo, frame);
    w->SetActive(true);
  }
  return w;
}

void BarrageClone::ReportDropped(bool now) {
  if (_droppedUnreported == 0) return;
  // A flood drops thousands of lines a second: one line of log a second says it.
  const double real = Engine::Time::RealTimeSinceStartup();
  // A negative _lastReport means nothing was reported yet. Drops held back here stay in the count
  // for the next report, and OnDestroy passes true so that the last ones are logged too.
  if (!now && _lastReport >= 0 && real - _lastReport < 1.0) return;
  GameContext::LogWarningFormat("[Chat] {0} chat lines dropped to keep at most {1} on screen ({2} in all)",
                                _droppedUnreported, kMostLines, _dropped);
  _droppedUnreported = 0;
  _lastReport = real;
}

Engine::Widget* BarrageClone::FindInScreen(const std::string& name) const {
  // The screen is the nearest widget above that carries a view; without one, the topmost widget.
  const Engine::Widget* top = Owner();
  for (const Engine::Widget* w = Owner(); w; w = w->Parent()) {
    top = w;
    if (w->GetComponent<Velmora::Core::UI::UIView>()) break;
  }
  if (!top) return nullptr;
  return top->Name() == name ? const_cast<Engine::Widget*>(top) : top->FindDeep(name);
}

bool BarrageClone::Ready() {
  // Measured once: later calls keep the first sizes.
  if (_measured) return true;
  if (!frame) frame = FindInScreen(_frameName);
  if (!textGo) textGo = FindInScreen(_textGoName);
  if (!frame || !textGo) {
    GameContext::LogWarningFormat("[Chat] the barrage needs the frame {0} and the line {1}", _frameName,
                                  _textGoName);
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

int32_t BarrageClone::GetRDNum() {
  // Lanes are drawn without putting them back, so each is used once before the list is refilled.
  // With three lanes, 1, 0, 2 may come first, and only then can a lane repeat.
  if (numList.empty()) InitNumList();
  // Still empty after a refill means there are no lanes; returning here keeps size() - 1 from
  // wrapping round below.
  if (numList.empty()) return 0;
  std::uniform_int_distribution<size_t> pick(0, numList.size() - 1);
  const size_t at = pick(_random);
  const int32_t lane = numList[at];
  numList.erase(numList.begin() + static_cast<std::ptrdiff_t>(at));
  return lane;
}

Engine::Color BarrageClone::GetColor() {
  std::uniform_int_distribution<int> draw(0, 99);
  const int a = draw(_random);
  // The draw runs from 0 to 99: 0 to 40 is white (41%), 41 to 70 green (30%) and 71 to 99 red
  // (29%).
  if (a <= 40) return {255, 255, 255, 255};
  if (a <= 70) return {0, 255, 0, 255};
  return {255, 0, 0, 255};
}

int32_t BarrageClone::CharacterCount(const std::string& utf8) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "好a" has four bytes and
  // counts as 2.
  return static_cast<int32_t>(std::count_if(
      utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void BarrageClone::SendMsg(const std::string& line) {
  if (!Ready()) return;
  Engine::Widget* w = TakeLine();
  rdheight = GetRDNum();
  const int32_t characters = CharacterCount(line);
  w->Rect.AnchoredPosition = {initX, fixheight * static_cast<float>(rdheight) - screenHeight * 0.5f};
  w->Rect.Scale = {1, 1};
  if (auto* text = w->GetComponent<Engine::UI::Text>()) {
    text->Value = line;
    text->Tint = GetColor();
    // The box only grows. At font size 20, ten characters need 20 * 1.1 * 10 = 220, so a reused
    // line already 300 wide stays at 300.
    w->Rect.SizeDelta.X =
        std::max(w->Rect.SizeDelta.X,
                 static_cast<float>(text->FontSize) * kBoxPerCharacter * static_cast<float>(characters));
  }
  // The end point moves further out with the line's length. The flight time is the same for all
  // lines, so longer ones move faster.
  const float toX = initX - scrrenWeight - static_cast<float>(characters * perCharWeight);
  Engine::UI::HorizontalTween::MoveX(w, toX, static_cast<float>(kShowSeconds));
  _flying.push_back({Engine::WeakWidget(w), NowMicros() + static_cast<int64_t>(kShowSeconds * 1e6)});
}

}  // namespace Brisko
