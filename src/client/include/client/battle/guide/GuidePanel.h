#pragma once

#include "engine/scene/Component.h"

namespace Brisko {

class GuideController;

// A demonstration of the highlight: on start it puts a rectangular hole over the widget named
// "Button" and looks in again two seconds later (Test), which does nothing yet.
class GuidePanel final : public Engine::ClonableComponent<GuidePanel> {
 public:
  std::string TypeName() const override { return "GuidePanel"; }
  // Finds the nearest UI root among its parents.
  void Awake() override;
  void Start() override;
  void Update() override {}
  void Test() {}

  Engine::Widget* root = nullptr;
  GuideController* controller = nullptr;
};

}  // namespace Brisko
