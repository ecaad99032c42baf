#pragma once

#include <array>
#include <memory>

#include "client/battle/guide/GuideMaterial.h"
#include "engine/scene/Component.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/WidgetHandle.h"

namespace Brisko {

class GuideMask;

// A highlight that puts its mask's hole over one target widget: it measures the target in the
// UI root's own units and writes the hole's centre into the mask's material.
class GuideBase : public Engine::Component {
 public:
  // Takes the material of its own mask picture; without one it is a fault of the layout.
  void Start() override;

  // Keeps target and centres the hole on it; root is the UI root widget the target is drawn in.
  virtual void Guide(Engine::Widget* root, Engine::Widget* target);
  // The animated form; the base does nothing with it.
  virtual void Guide(Engine::Widget* root, Engine::Widget* target, float scale, float time);

  std::shared_ptr<GuideMaterial> material;
  // The hole's centre in the root's units; its depth is kept as given.
  std::array<float, 3> center{0, 0, 0};
  Engine::WeakWidget target;
  // The target's corners in the root's units: bottom-left, top-left, top-right, bottom-right.
  std::array<Engine::Vec2, 4> targetCorners{};

 protected:
  GuideBase() = default;
  GuideBase(const GuideBase& other) : Engine::Component(other), center(other.center) {}
  GuideMask* Picture() const;
};

}  // namespace Brisko
