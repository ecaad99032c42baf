#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Geometry.h"

namespace Engine::UI {

// A component that takes pointer presses: a button, toggle, slider, input field or scroll area.
// The input system sends every event to the nearest one above the widget that was hit.
class Selectable : public Component {
 public:
  bool Interactable = true;

  // Pointer events in canvas coordinates; Release tells whether the pointer is still over this one.
  virtual void OnPointerDown(Vec2 /*point*/) {}
  virtual void OnPointerUp(Vec2 /*point*/, bool /*over*/) {}
  virtual void OnDrag(Vec2 /*point*/, Vec2 /*delta*/) {}
  // Whether a drag that began here should be sent to a scroll area above it instead.
  virtual bool WantsDrag() const { return false; }
  // Whether a drag it takes follows the pointer from the press on (a slider's knob). Otherwise the
  // drag starts only once the pointer has moved past the drag threshold, and a shorter one is a tap.
  virtual bool FollowsAtOnce() const { return false; }

 protected:
  void ConfigureSelectable(const nlohmann::json& entry, LayoutReader& reader);
};

}  // namespace Engine::UI
