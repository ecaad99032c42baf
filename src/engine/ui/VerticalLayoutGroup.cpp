#include "engine/ui/VerticalLayoutGroup.h"

#include "engine/scene/LayoutReader.h"
#include "engine/scene/Widget.h"

namespace Engine::UI {

void VerticalLayoutGroup::Configure(const nlohmann::json& entry, LayoutReader& reader) {
  Spacing = reader.Float(entry, "spacing", 0);
  Padding = reader.Float(entry, "padding", 0);
  Fit = reader.Bool(entry, "fit", false);
}

void VerticalLayoutGroup::Arrange() {
  Widget* owner = Owner();
  if (!owner) return;
  float y = Padding;
  bool any = false;
  for (const auto& child : owner->Children()) {
    if (!child->ActiveSelf() || child->PendingDestroy()) continue;
    RectTransform& rect = child->Rect;
    // The child's height is what its anchors span plus its size; pinning both anchors to the top
    // keeps that height only when they spanned nothing, so a stretched child keeps its own size.
    const float height = child->LocalRect().H;
    rect.AnchorMin.Y = 0;
    rect.AnchorMax.Y = 0;
    rect.SizeDelta.Y = height;
    rect.Pivot.Y = 0;
    rect.AnchoredPosition.Y = y;
    y += height * rect.Scale.Y + Spacing;
    any = true;
  }
  if (any) y -= Spacing;
  if (Fit) {
    RectTransform& own = owner->Rect;
    own.SizeDelta.Y =
        y + Padding -
        (owner->Parent() ? (own.AnchorMax.Y - own.AnchorMin.Y) * owner->Parent()->LocalRect().H : 0);
  }
}

}  // namespace Engine::UI
