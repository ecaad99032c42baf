/*
 * Lays the owner's active children side by side as one row centred in its width. Arrange needs two
 * passes, because the starting x depends on the total width.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include <vector>

#include "engine/scene/LayoutReader.h"
#include "engine/scene/Widget.h"

namespace Engine::UI {

void HorizontalLayoutGroup::Configure(const nlohmann::json& entry, LayoutReader& reader) {
  Spacing = reader.Float(entry, "spacing", 0);
}

void HorizontalLayoutGroup::Arrange() {
  Widget* owner = Owner();
  if (!owner) return;
  std::vector<Widget*> row;
  float total = 0;
  for (const auto& child : owner->Children()) {
    if (!child->ActiveSelf() || child->PendingDestroy()) continue;
    total += child->LocalRect().W * child->Rect.Scale.X;
    row.push_back(child.get());
  }
  if (row.empty()) return;
  // Gaps lie only between children, and the early return above keeps the unsigned subtraction from
  // wrapping. In an owner 100 wide, two children 20 wide at scale 1 with Spacing 10 total 50, so
  // they start at 25 and 55.
  total += Spacing * static_cast<float>(row.size() - 1);
  float x = (owner->LocalRect().W - total) / 2;
  for (Widget* child : row) {
    RectTransform& rect = child->Rect;
    // As in the vertical group: pinning both anchors to the left keeps the width the child had.
    const float width = child->LocalRect().W;
    rect.AnchorMin.X = 0;
    rect.AnchorMax.X = 0;
    rect.SizeDelta.X = width;
    rect.Pivot.X = 0;
    rect.AnchoredPosition.X = x;
    x += width * rect.Scale.X + Spacing;
  }
}

}  // namespace Engine::UI
