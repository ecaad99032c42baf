/*
 * Works out a widget's rectangle inside its parent from anchors given as fractions, a pivot, an
 * offset and a size added to the anchor span.
 */
#include "engine/scene/RectTransform.h"

namespace Engine {

Vec2 RectTransform::PivotPointIn(const RectF& parent) const {
  const float x0 = parent.X + AnchorMin.X * parent.W;
  const float x1 = parent.X + AnchorMax.X * parent.W;
  const float y0 = parent.Y + AnchorMin.Y * parent.H;
  const float y1 = parent.Y + AnchorMax.Y * parent.H;
  return {x0 + (x1 - x0) * Pivot.X, y0 + (y1 - y0) * Pivot.Y};
}

RectF RectTransform::LayoutIn(const RectF& parent) const {
  const float spanW = (AnchorMax.X - AnchorMin.X) * parent.W;
  const float spanH = (AnchorMax.Y - AnchorMin.Y) * parent.H;
  // With a parent 100 wide at 0, anchors 0.25 to 0.75, SizeDelta 10 and pivot 0.5, w is 60 and x
  // is 50 - 30 = 20.
  const float w = spanW + SizeDelta.X;
  const float h = spanH + SizeDelta.Y;
  const Vec2 anchor = PivotPointIn(parent);
  const float px = anchor.X + AnchoredPosition.X;
  const float py = anchor.Y + AnchoredPosition.Y;
  return {px - w * Pivot.X, py - h * Pivot.Y, w, h};
}

RectTransform RectTransform::Stretch() {
  RectTransform t;
  t.AnchorMin = {0, 0};
  t.AnchorMax = {1, 1};
  t.SizeDelta = {0, 0};
  return t;
}

}  // namespace Engine
