#include "render/DrawOp.h"

#include <algorithm>
#include <cmath>

namespace Engine {

PixelBox PixelBox::Joined(const PixelBox& o) const {
  if (Empty()) return o;
  if (o.Empty()) return *this;
  const int x0 = std::min(X, o.X), y0 = std::min(Y, o.Y);
  return {x0, y0, std::max(X + W, o.X + o.W) - x0, std::max(Y + H, o.Y + o.H) - y0};
}

PixelBox PixelBox::Intersected(const PixelBox& o) const {
  const int x0 = std::max(X, o.X), y0 = std::max(Y, o.Y);
  const int x1 = std::min(X + W, o.X + o.W), y1 = std::min(Y + H, o.Y + o.H);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

namespace {
constexpr double kPi = 3.14159265358979323846;

// The box around points, widened by margin pixels: SDL rounds the edges of turned and fractional
// shapes its own way, and a box too small would let two calls that touch the same pixel pass for
// apart.
PixelBox Around(const Vec2* points, int count, int margin) {
  float x0 = points[0].X, y0 = points[0].Y, x1 = x0, y1 = y0;
  for (int i = 1; i < count; ++i) {
    x0 = std::min(x0, points[i].X), y0 = std::min(y0, points[i].Y);
    x1 = std::max(x1, points[i].X), y1 = std::max(y1, points[i].Y);
  }
  // Far off the output is as good as anywhere off it; the clamp keeps the ints sane.
  auto whole = [](float v, bool up) {
    return static_cast<int>(std::clamp(up ? std::ceil(v) : std::floor(v), -1e8f, 1e8f));
  };
  const int left = whole(x0, false) - margin, top = whole(y0, false) - margin;
  return {left, top, whole(x1, true) + margin - left, whole(y1, true) + margin - top};
}

PixelBox TurnedBounds(const RectF& r, float degrees) {
  const double rad = static_cast<double>(degrees) * kPi / 180.0;
  const auto c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
  const Vec2 centre = r.Center();
  const float hw = r.W / 2, hh = r.H / 2;
  Vec2 corners[4];
  const float xs[4] = {-hw, hw, hw, -hw}, ys[4] = {-hh, -hh, hh, hh};
  for (int i = 0; i < 4; ++i)
    corners[i] = {centre.X + xs[i] * c - ys[i] * s, centre.Y + xs[i] * s + ys[i] * c};
  return Around(corners, 4, 4);
}
}  // namespace

PixelBox BoundsOf(const DrawOp::Look& look) {
  PixelBox box;
  switch (look.What) {
    case DrawOp::Kind::kCopy:
      box = look.Dest;
      break;
    case DrawOp::Kind::kCopyTurned:
      box = TurnedBounds(look.DestF, look.Degrees);
      break;
    case DrawOp::Kind::kFill: {
      const RectF& r = look.DestF;
      const Vec2 corners[2] = {{r.X, r.Y}, {r.X + r.W, r.Y + r.H}};
      box = Around(corners, 2, 1);
      break;
    }
    case DrawOp::Kind::kFillTurned:
      box = Around(look.Corners.data(), 4, 2);
      break;
  }
  // An empty clip is not narrowed to nothing: whether SDL then clips everything or nothing is its own
  // business, and the unclipped box holds either way.
  return look.Clipped && !look.Clip.Empty() ? box.Intersected(look.Clip) : box;
}

bool PaintsWhole(const DrawOp::Look& l, int width, int height) {
  // A corner exactly at the origin and a size of at least the output's: however SDL rounds the rect
  // to whole pixels, it holds them all.
  return l.What == DrawOp::Kind::kFill && !l.Blended && !l.Clipped && l.DestF.X == 0 && l.DestF.Y == 0 &&
         l.DestF.W >= static_cast<float>(width) && l.DestF.H >= static_cast<float>(height);
}

}  // namespace Engine
