/*
 * Sizes a rectangular hole to fit a target widget, in half extents, and can bring it to that size
 * gradually from a scaled start. The Guide overloads measure the target and set the starting size,
 * Update animates it, and each of them passes the result to the material through WriteHole.
 */
#include "client/battle/guide/RectGuide.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace Brisko {

void RectGuide::Guide(Engine::Widget* root, Engine::Widget* targetWidget) {
  GuideBase::Guide(root, targetWidget);
  _targetW = std::fabs(targetCorners[2].X - targetCorners[0].X) / 2;
  _targetH = std::fabs(targetCorners[0].Y - targetCorners[2].Y) / 2;
  isScaling = false;
  scaleW = _targetW;
  scaleH = _targetH;
  WriteHole();
}

void RectGuide::Guide(Engine::Widget* root, Engine::Widget* targetWidget, float scale, float time) {
  Guide(root, targetWidget);
  _startScale = scale;
  _duration = time;
  _elapsed = 0;
  // With a time of 0 this stays false, so Update never divides by a zero duration.
  isScaling = time > 0 && scale != 1;
  scaleW = _targetW * (isScaling ? scale : 1);
  scaleH = _targetH * (isScaling ? scale : 1);
  WriteHole();
}

void RectGuide::Update() {
  if (!isScaling) return;
  _elapsed += Engine::Time::DeltaTime();
  const float t = std::min(1.0f, _elapsed / _duration);
  // Linear from the start scale to 1: a start of 3 gives 3, 2 and 1 at t = 0, 0.5 and 1.
  const float k = _startScale + (1 - _startScale) * t;
  scaleW = _targetW * k;
  scaleH = _targetH * k;
  if (t >= 1) isScaling = false;
  WriteHole();
}

void RectGuide::WriteHole() {
  if (!material) return;
  material->SetVector("_SliderX", {scaleW, 0, 0, 0});
  material->SetVector("_SliderY", {scaleH, 0, 0, 0});
}

}  // namespace Brisko
