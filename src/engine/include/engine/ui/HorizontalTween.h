#pragma once

#include <functional>

#include "engine/scene/Component.h"

namespace Engine::UI {

// Moves its widget's anchored x to a target over a duration at constant speed, following game time.
// The chat line across the battle screen rides on it.
class HorizontalTween final : public ClonableComponent<HorizontalTween> {
 public:
  std::string TypeName() const override { return "HorizontalTween"; }
  void Update() override;

  // Starts (or restarts) a move of the widget; onComplete runs once when it arrives.
  static HorizontalTween* MoveX(Widget* widget, float toX, float seconds,
                                std::function<void()> onComplete = {});
  void Advance(float seconds);
  bool Running() const { return _running; }
  void Kill() { _running = false; }

 private:
  float _fromX = 0, _toX = 0, _duration = 0, _elapsed = 0;
  bool _running = false;
  std::function<void()> _onComplete;
};

}  // namespace Engine::UI
