#pragma once

#include "engine/scene/Geometry.h"
#include "engine/scene/RectTransform.h"

namespace Engine {

// A turn and mirror of the canvas that keeps sizes: p' = M p + T with M a rotation, possibly after
// a mirror. Drawing and hit-testing carry one down the widget tree; each widget whose RectTransform
// turns adds its own about its pivot.
struct Orientation {
  // M = [A B; C D], column-major in the usual sense: M (x, y) = (A x + B y, C x + D y).
  float A = 1, B = 0, C = 0, D = 1;
  Vec2 T;

  // The turn of a widget's RectTransform about a canvas point (its pivot): mirrored first, then
  // turned clockwise on screen by degrees.
  static Orientation About(Vec2 pivot, float degrees, bool flipX, bool flipY);

  bool IsIdentity() const { return A == 1 && B == 0 && C == 0 && D == 1 && T.X == 0 && T.Y == 0; }
  Vec2 Apply(Vec2 p) const { return {A * p.X + B * p.Y + T.X, C * p.X + D * p.Y + T.Y}; }
  Vec2 Inverse(Vec2 p) const;
  // This map after `inner` (inner applies first).
  Orientation Then(const Orientation& inner) const;

  // How a picture drawn through this map must be laid: its centre goes through Apply, then it is
  // mirrored left-right when Mirrored and turned clockwise by Degrees about that centre (the order
  // of SDL_RenderCopyEx). Degrees within 0.01 of a multiple of 360 read as 0.
  float Degrees() const;
  bool Mirrored() const { return A * D - B * C < 0; }
  // True when pictures keep their axes and sides: nothing to turn or mirror.
  bool Upright() const { return !Mirrored() && Degrees() == 0; }
};

// The turn a RectTransform asks for about the widget's pivot, for the widget laid out at `world`
// (the identity when it asks for none).
Orientation TurnOf(const RectTransform& rect, const RectF& world);

class Widget;
// Everything a widget draws goes through this: its own turn after those of its ancestors.
Orientation DrawingTurnOf(const Widget& widget);
// Where the centre of a widget's rect is drawn, and hit, on the canvas (its WorldRect's centre when
// nothing above it turns): the point to tap.
Vec2 DrawnCenter(const Widget& widget);

}  // namespace Engine
