#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/scene/LayoutReader.h"
#include "engine/scene/Widget.h"
#include "engine/ui/Image.h"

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

namespace {
constexpr float kBarThickness = 10;
constexpr float kBarInset = 6;
constexpr float kBarMinLength = 48;
constexpr Color kBarTint{90, 60, 30, 120};

// Where the bar lies along one axis of a viewport of length viewLen (its own units): its length and
// its offset from the start, for content of contentLen starting at contentStart (canvas units).
std::pair<float, float> BarSpan(float viewLen, float viewStart, float viewWorldLen, float contentStart,
                                float contentLen) {
  const float length =
      std::clamp(viewLen * viewWorldLen / contentLen, std::min(kBarMinLength, viewLen), viewLen);
  const float travel = contentLen - viewWorldLen;
  const float progress = travel > 0 ? std::clamp((viewStart - contentStart) / travel, 0.0f, 1.0f) : 0.0f;
  return {length, progress * (viewLen - length)};
}
}  // namespace

void ScrollRect::ShowIndicator() {
  Widget* content = Content();
  if (!Owner() || !content) return;
  const Widget::Geometry view = Owner()->ComputeGeometry();
  const Widget::Geometry inner = content->ComputeGeometry();
  const bool down = Vertical && inner.World.H > view.World.H + 0.5f;
  const bool across = !down && Horizontal && inner.World.W > view.World.W + 0.5f;
  Widget* bar = Owner()->Find(kIndicatorName);
  if (!down && !across) {
    if (bar) bar->SetActive(false);
    return;
  }
  if (!bar) {
    bar = Owner()->CreateChild(kIndicatorName);
    auto* image = bar->AddComponent<Image>();
    image->RaycastTarget = false;
    image->Tint = kBarTint;
  }
  bar->SetActive(true);
  // Over the content, whatever was added to the viewport since.
  if (bar->SiblingIndex() + 1 != Owner()->Children().size()) bar->SetAsLastSibling();
  const RectF own = Owner()->LocalRect();
  if (down) {
    const auto [length, offset] = BarSpan(own.H, view.World.Y, view.World.H, inner.World.Y, inner.World.H);
    bar->Rect.AnchorMin = bar->Rect.AnchorMax = {1, 0};
    bar->Rect.Pivot = {1, 0};
    bar->Rect.SizeDelta = {kBarThickness, length};
    bar->Rect.AnchoredPosition = {-kBarInset, offset};
  } else {
    const auto [length, offset] = BarSpan(own.W, view.World.X, view.World.W, inner.World.X, inner.World.W);
    bar->Rect.AnchorMin = bar->Rect.AnchorMax = {0, 1};
    bar->Rect.Pivot = {0, 1};
    bar->Rect.SizeDelta = {length, kBarThickness};
    bar->Rect.AnchoredPosition = {offset, -kBarInset};
  }
}

}  // namespace Engine::UI
