#include "engine/scene/Orientation.h"

#include <cmath>
#include <vector>

#include "engine/scene/Widget.h"

namespace Engine {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

Orientation Orientation::About(Vec2 pivot, float degrees, bool flipX, bool flipY) {
  const double radians = std::fmod(static_cast<double>(degrees), 360.0) * kPi / 180.0;
  const float cs = static_cast<float>(std::cos(radians)), sn = static_cast<float>(std::sin(radians));
  const float fx = flipX ? -1.0f : 1.0f, fy = flipY ? -1.0f : 1.0f;
  // R(theta) * diag(fx, fy), with R clockwise on a y-down screen.
  Orientation o;
  o.A = cs * fx;
  o.B = -sn * fy;
  o.C = sn * fx;
  o.D = cs * fy;
  o.T = {pivot.X - (o.A * pivot.X + o.B * pivot.Y), pivot.Y - (o.C * pivot.X + o.D * pivot.Y)};
  return o;
}

Vec2 Orientation::Inverse(Vec2 p) const {
  // M is orthogonal: its inverse is its transpose.
  const float x = p.X - T.X, y = p.Y - T.Y;
  return {A * x + C * y, B * x + D * y};
}

Orientation Orientation::Then(const Orientation& inner) const {
  Orientation o;
  o.A = A * inner.A + B * inner.C;
  o.B = A * inner.B + B * inner.D;
  o.C = C * inner.A + D * inner.C;
  o.D = C * inner.B + D * inner.D;
  o.T = Apply(inner.T);
  return o;
}

float Orientation::Degrees() const {
  // Take the mirror out (M * diag(-1, 1) is a pure rotation when M mirrors).
  const float a = Mirrored() ? -A : A, c = Mirrored() ? -C : C;
  double degrees = std::atan2(static_cast<double>(c), static_cast<double>(a)) * 180.0 / kPi;
  if (degrees < 0) degrees += 360.0;
  if (degrees < 0.01 || degrees > 359.99) return 0.0f;
  return static_cast<float>(degrees);
}

Orientation TurnOf(const RectTransform& rect, const RectF& world) {
  // A turn that is not a number (only code can set one) is no turn.
  if (!rect.Turned() || !std::isfinite(rect.Rotation)) return {};
  const Vec2 pivot{world.X + world.W * rect.Pivot.X, world.Y + world.H * rect.Pivot.Y};
  return Orientation::About(pivot, rect.Rotation, rect.FlipX, rect.FlipY);
}

Orientation DrawingTurnOf(const Widget& widget) {
  std::vector<const Widget*> chain;
  for (const Widget* w = &widget; w; w = w->Parent()) chain.push_back(w);
  Orientation turn;
  RectF parentLocal = Widget::CanvasRect();
  Transform2D parentContent;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Widget::Geometry g = (*it)->GeometryIn(parentLocal, parentContent);
    if ((*it)->Rect.Turned()) turn = turn.Then(TurnOf((*it)->Rect, g.World));
    parentLocal = g.Local;
    parentContent = g.Content;
  }
  return turn;
}

Vec2 DrawnCenter(const Widget& widget) {
  return DrawingTurnOf(widget).Apply(widget.WorldRect().Center());
}

}  // namespace Engine
