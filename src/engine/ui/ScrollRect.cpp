#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/scene/LayoutReader.h"
#include "engine/scene/Widget.h"

namespace Engine::UI {

void ScrollRect::Configure(const nlohmann::json& entry, LayoutReader& reader) {
  ConfigureSelectable(entry, reader);
  ContentPath = reader.String(entry, "content", ContentPath);
  Horizontal = reader.Bool(entry, "horizontal", false);
  Vertical = reader.Bool(entry, "vertical", true);
}

Widget* ScrollRect::Content() const {
  return Owner() ? Owner()->Find(ContentPath) : nullptr;
}

void ScrollRect::OnDrag(Vec2, Vec2 delta) {
  if (Interactable) ScrollBy(delta);
}

namespace {
// How far the content may move on one axis: it may not uncover the viewport's start edge, nor its
// end edge. Content no longer than the viewport has nowhere to scroll and stays where the layout put
// it; content already past its bounds is never pulled back at a jump, only moved toward them.
float Clamp(float offset, float viewStart, float viewLen, float contentStart, float contentLen) {
  if (offset == 0 || contentLen <= viewLen) return 0;
  const float minStart = std::min(viewStart + viewLen - contentLen, contentStart);
  const float maxStart = std::max(viewStart, contentStart);
  return std::clamp(contentStart + offset, minStart, maxStart) - contentStart;
}
}  // namespace

void ScrollRect::ScrollBy(Vec2 delta) {
  Widget* content = Content();
  if (!content || !Owner()) return;
  const Widget::Geometry view = Owner()->ComputeGeometry();
  const Widget::Geometry inner = content->ComputeGeometry();
  // Bounds are compared on the canvas, where the content's own scale shows; the move is then taken
  // into the viewport's space, where the content's anchored position lives.
  const float sx = view.Content.Scale.X == 0 ? 1 : view.Content.Scale.X;
  const float sy = view.Content.Scale.Y == 0 ? 1 : view.Content.Scale.Y;
  // An axis that does not scroll is left alone, however its content lies.
  const float moveX =
      Horizontal ? Clamp(delta.X, view.World.X, view.World.W, inner.World.X, inner.World.W) / sx : 0;
  const float moveY =
      Vertical ? Clamp(delta.Y, view.World.Y, view.World.H, inner.World.Y, inner.World.H) / sy : 0;
  content->Rect.AnchoredPosition.X += moveX;
  content->Rect.AnchoredPosition.Y += moveY;
}

}  // namespace Engine::UI
