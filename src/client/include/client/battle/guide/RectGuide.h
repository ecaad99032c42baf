#pragma once

#include "client/battle/guide/GuideBase.h"

namespace Brisko {

// The rectangular highlight: the hole is the target's rectangle. Its animated form starts the hole
// scale times as large and shrinks it onto the target over time seconds of game time.
class RectGuide final : public Engine::ClonableComponent<RectGuide, GuideBase> {
 public:
  std::string TypeName() const override { return "RectGuide"; }
  void Update() override;

  void Guide(Engine::Widget* root, Engine::Widget* target) override;
  void Guide(Engine::Widget* root, Engine::Widget* target, float scale, float time) override;

  // The hole's half width and half height now, in the root's units.
  float scaleW = 0;
  float scaleH = 0;
  bool isScaling = false;

 private:
  void WriteHole();
  float _targetW = 0, _targetH = 0;
  float _startScale = 1, _duration = 0, _elapsed = 0;
};

}  // namespace Brisko
