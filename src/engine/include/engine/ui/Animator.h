#pragma once

#include <map>
#include <string>

#include "engine/scene/ActionList.h"
#include "engine/scene/Component.h"
#include "engine/ui/AnimationClip.h"

namespace Engine::UI {

// Plays named states on its widget, one at a time, following the application's game time.
//   {"type": "Animator", "states": {"card": {"duration": 0.15, "yoyo": true,
//     "scaleFrom": [1, 1], "scaleTo": [1.2, 1.2], "moveBy": [0, -20], "alphaFrom": 1, "alphaTo": 0,
//     "rotationFrom": 0, "rotationTo": 360, "tintFrom": "#FFFFFF", "tintTo": "#FF8080"}}}
class Animator final : public ClonableComponent<Animator> {
 public:
  std::string TypeName() const override { return "Animator"; }
  void Configure(const nlohmann::json& entry, LayoutReader& reader) override;
  void Update() override;

  // Starts a state from its beginning; false (and nothing changes) for an unknown name.
  bool Play(const std::string& state);
  // Jumps the playing state to its end.
  void Finish();
  bool IsPlaying() const { return !_playing.empty(); }
  const std::string& PlayingState() const { return _playing; }
  // Advances by seconds (the frame does this with its delta).
  void Advance(float seconds);

  std::map<std::string, AnimationClip> States;
  ActionList<const std::string&> OnFinished;

 private:
  void Apply(float t);
  std::string _playing;
  float _elapsed = 0;
  Vec2 _startPosition;
};

}  // namespace Engine::UI
