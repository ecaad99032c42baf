#include "engine/ui/Slider.h"

#include <algorithm>

#include "engine/scene/LayoutReader.h"
#include "engine/scene/Widget.h"

namespace Engine::UI {

void Slider::Configure(const nlohmann::json& entry, LayoutReader& reader) {
  ConfigureSelectable(entry, reader);
  SetValueWithoutNotify(reader.Float(entry, "value", 0));
  Switch = reader.Bool(entry, "switch", false);
}

void Slider::SetValueWithoutNotify(float value) {
  _value = std::clamp(value, 0.0f, 1.0f);
  ShowFill();
}

void Slider::SetValue(float value) {
  const float before = _value;
  SetValueWithoutNotify(value);
  // Compared after clamping, so dragging further past an end raises nothing.
  if (_value != before) OnValueChanged.Raise(_value);
}

void Slider::OnPointerDown(Vec2 point) {
  _dragged = false;
  if (Interactable && !Switch) SetFromPoint(point);
}

void Slider::OnPointerUp(Vec2, bool over) {
  // A tap flips a switch: where on it the finger landed does not matter, on is exactly 1.
  if (Switch && Interactable && over && !_dragged) SetValue(_value == 1.0f ? 0.0f : 1.0f);
}

void Slider::OnDrag(Vec2 point, Vec2) {
  _dragged = true;
  if (Interactable) SetFromPoint(point);
}

void Slider::SetFromPoint(Vec2 point) {
  if (!Owner()) return;
  const RectF r = Owner()->WorldRect();
  if (r.W <= 0) return;
  // On a bar at x 100 and 200 wide, a press at 150 gives 0.25. Points outside the bar are clamped
  // later.
  SetValue((point.X - r.X) / r.W);
}

void Slider::ShowFill() {
  if (!Owner()) return;
  if (Widget* fill = Owner()->Find("Fill")) {
    fill->Rect.AnchorMin = {0, 0};
    // With zero size and offset, the anchors alone set the fill's width, so it stays in proportion
    // when the slider is resized.
    fill->Rect.AnchorMax = {_value, 1};
    fill->Rect.SizeDelta = {0, 0};
    fill->Rect.AnchoredPosition = {0, 0};
  }
  // The knob rides on the value's point with its own size and height, so the bar reads as a switch.
  if (Widget* handle = Owner()->Find("Handle")) {
    handle->Rect.AnchorMin.X = _value;
    handle->Rect.AnchorMax.X = _value;
    handle->Rect.AnchoredPosition.X = 0;
  }
}

}  // namespace Engine::UI
