#pragma once

#include "engine/scene/ActionList.h"
#include "engine/ui/Selectable.h"

namespace Engine::UI {

// A value from 0 to 1 set by pressing or dragging along the widget, left to right. A child
// "Fill" is stretched to the value's share of the width; a child "Handle" (a knob, best with
// "raycast": false so presses reach the slider) is centred on the value's point.
// A switch ("switch": true) is an on/off slider: a tap anywhere on it flips it between 0 and 1, and
// only a drag past the drag threshold sets it from the pointer.
//   {"type": "Slider", "value": 0.5, "interactable": true, "switch": false}
class Slider final : public ClonableComponent<Slider, Selectable> {
 public:
  std::string TypeName() const override { return "Slider"; }
  void Configure(const nlohmann::json& entry, LayoutReader& reader) override;
  void OnPointerDown(Vec2 point) override;
  void OnPointerUp(Vec2 point, bool over) override;
  void OnDrag(Vec2 point, Vec2 delta) override;
  bool WantsDrag() const override { return true; }
  bool FollowsAtOnce() const override { return !Switch; }
  void Start() override { ShowFill(); }

  float Value() const { return _value; }
  // Clamps to 0..1; the value-changed actions run when it changed.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  ActionList<float> OnValueChanged;
  bool Switch = false;

 private:
  void SetFromPoint(Vec2 point);
  void ShowFill();
  float _value = 0;
  bool _dragged = false;  // since the last press
};

}  // namespace Engine::UI
