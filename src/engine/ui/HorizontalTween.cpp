/*
 * Slides a widget's anchored X in a straight line from where it stands to a target. MoveX arms the
 * tween, and Update feeds frame time to Advance, which writes the position and calls back at the
 * end.
 */
#include "engine/ui/HorizontalTween.h"

#include "engine/core/Application.h"
#include "engine/scene/Widget.h"

namespace Engine::UI {

HorizontalTween* HorizontalTween::MoveX(Widget* widget, float toX, float seconds,
                                        std::function<void()> onComplete) {
  if (!widget) return nullptr;
  // A tween already on the widget is reused, so a new move replaces a running one and drops its
  // callback uncalled.
  HorizontalTween* tween = widget->GetComponent<HorizontalTween>();
  if (!tween) tween = widget->AddComponent<HorizontalTween>();
  tween->_fromX = widget->Rect.AnchoredPosition.X;
  tween->_toX = toX;
  tween->_duration = seconds;
  tween->_elapsed = 0;
  tween->_running = true;
  tween->_onComplete = std::move(onComplete);
  // A zero or negative duration lands at once, so the callback runs before MoveX returns.
  if (seconds <= 0) tween->Advance(0);
  return tween;
}

void HorizontalTween::Update() {
  Application* app = Application::Current();
  Advance(app ? app->DeltaTime() : 0);
}

void HorizontalTween::Advance(float seconds) {
  if (!_running || !Owner()) return;
  _elapsed += seconds;
  const float t = _duration <= 0 ? 1 : std::min(1.0f, _elapsed / _duration);
  Owner()->Rect.AnchoredPosition.X = _fromX + (_toX - _fromX) * t;
  if (t < 1) return;
  _running = false;
  // The callback may start another move on this tween: take it out first.
  auto done = std::move(_onComplete);
  _onComplete = nullptr;
  if (done) done();
}

}  // namespace Engine::UI
