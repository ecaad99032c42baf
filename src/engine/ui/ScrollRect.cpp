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
// end edge when it is longer than the viewport.
float Clamp(float offset, float viewStart, float viewLen, float contentStart, float contentLen) {
  const float newStart = contentStart + offset;
  const float minStart = viewStart + std::min(0.0f, viewLen - contentLen);
  const float maxStart = viewStart;
  const float clamped = std::clamp(newStart, minStart, std::max(minStart, maxStart));
  return clamped - contentStart;
}
}  // namespace

void ScrollRect::ScrollBy(Vec2 delta) {
  Widget* content = Content();
  if (!content || !Owner()) return;
  const Widget::Geometry view = Owner()->ComputeGeometry();
  const Widget::Geometry inner = content->ComputeGeometry();
  // Work in the viewport's own space, where the content's anchored position lives.
  const float sx = view.Content.Scale.X == 0 ? 1 : view.Content.Scale.X;
  const float sy = view.Content.Scale.Y == 0 ? 1 : view.Content.Scale.Y;
  Vec2 move{Horizontal ? delta.X / sx : 0, Vertical ? delta.Y / sy : 0};
  move.X = Clamp(move.X, view.Local.X, view.Local.W, inner.Local.X, inner.Local.W);
  move.Y = Clamp(move.Y, view.Local.Y, view.Local.H, inner.Local.Y, inner.Local.H);
  content->Rect.AnchoredPosition.X += move.X;
  content->Rect.AnchoredPosition.Y += move.Y;
}

}  // namespace Engine::UI
