#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Geometry.h"

namespace Engine::UI {

// Asked by hit-testing whether a touch at a canvas point counts on this widget: false lets the
// touch through to whatever lies beneath.
class TouchFilter : public Component {
 public:
  virtual bool IsRaycastLocationValid(Vec2 point) const = 0;
};

}  // namespace Engine::UI
