#pragma once

#include "engine/scene/Geometry.h"

namespace Engine {

// Where a widget sits inside its parent. All values are in the parent's unscaled space, y down:
// anchors and pivot are fractions of the parent rect ((0,0) = top-left corner), the anchored position
// moves the pivot away from its anchor point, and the size delta is added to the anchors' span.
struct RectTransform {
  Vec2 AnchorMin{0.5f, 0.5f};
  Vec2 AnchorMax{0.5f, 0.5f};
  Vec2 Pivot{0.5f, 0.5f};
  Vec2 AnchoredPosition{0, 0};
  Vec2 SizeDelta{100, 100};
  Vec2 Scale{1, 1};
  float Depth = 0;  // local z, kept for tools; drawing order is sibling order
  // How the widget and everything below it are drawn and hit: turned clockwise by Rotation degrees
  // about the pivot, after mirroring left-right (FlipX) and/or top-bottom (FlipY). Layout ignores it.
  float Rotation = 0;
  bool FlipX = false;
  bool FlipY = false;
  bool Turned() const { return Rotation != 0 || FlipX || FlipY; }

  // The rect inside a parent rect, before this widget's own scale.
  RectF LayoutIn(const RectF& parent) const;
  // The anchor point of the pivot inside the parent (where AnchoredPosition is measured from).
  Vec2 PivotPointIn(const RectF& parent) const;
  // Stretches to fill the parent exactly.
  static RectTransform Stretch();
};

// An axis-aligned scale and offset: world = local * Scale + Offset.
struct Transform2D {
  Vec2 Scale{1, 1};
  Vec2 Offset{0, 0};

  Vec2 Apply(Vec2 p) const { return {p.X * Scale.X + Offset.X, p.Y * Scale.Y + Offset.Y}; }
  RectF Apply(const RectF& r) const {
    return {r.X * Scale.X + Offset.X, r.Y * Scale.Y + Offset.Y, r.W * Scale.X, r.H * Scale.Y};
  }
  Vec2 Inverse(Vec2 p) const {
    return {Scale.X == 0 ? 0 : (p.X - Offset.X) / Scale.X, Scale.Y == 0 ? 0 : (p.Y - Offset.Y) / Scale.Y};
  }
};

}  // namespace Engine
