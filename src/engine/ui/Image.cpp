/*
 * Draws a widget's picture, either stretched whole or cut into nine pieces so that its rims keep
 * their thickness, and a plain tinted rectangle when there is no picture. Configure reads the
 * sprite and border from the layout; SliceBorder then decides which border counts, and Draw picks
 * the path from that.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/scene/LayoutReader.h"

namespace Engine::UI {

namespace {
// One width for all four sides, or [left, top, right, bottom], in picture pixels.
bool ReadSlice(const nlohmann::json& v, std::array<float, 4>* out) {
  auto width = [](const nlohmann::json& w, float* to) {
    if (!w.is_number() || !(w.get<double>() >= 0 && w.get<double>() <= 4096)) return false;
    *to = w.get<float>();
    return true;
  };
  float all = 0;
  if (width(v, &all)) {
    out->fill(all);
    return true;
  }
  // Collected apart from the result, so a bad third entry does not leave the caller's border half
  // replaced.
  std::array<float, 4> read{};
  if (!v.is_array() || v.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if (!width(v[i], &read[i])) return false;
  *out = read;
  return true;
}

int Pixels(float width) {
  // Rounds to whole pixels, so a width of 0.4 counts as no border.
  return static_cast<int>(std::lround(width));
}
}  // namespace

void Image::Configure(const nlohmann::json& entry, LayoutReader& reader) {
  ConfigureGraphic(entry, reader, true);
  SpriteKey = reader.String(entry, "sprite", "");
  // Without a sprite name, a SpriteRef set earlier stays.
  if (!SpriteKey.empty()) SpriteRef = reader.ResolveSprite(SpriteKey);
  const std::string type = reader.String(entry, "imageType", "simple");
  if (type == "sliced")
    Type = ImageType::kSliced;
  else if (type != "simple")
    reader.Error("imageType must be simple or sliced");
  if (entry.contains("slice") && !ReadSlice(entry["slice"], &Slice))
    reader.Error("field \"slice\" must be a border of 0 to 4096, or [left, top, right, bottom]");
  SliceScale = reader.Float(entry, "sliceScale", SliceScale);
  // Written as a negated range so that NaN is refused too.
  if (!(SliceScale > 0 && SliceScale <= 64)) {
    reader.Error("sliceScale must be above 0 and at most 64");
    SliceScale = 1;
  }
  FillCenter = reader.Bool(entry, "fillCenter", true);
}

SpriteBorder Image::SliceBorder() const {
  const SpriteBorder own{Pixels(Slice[0]), Pixels(Slice[1]), Pixels(Slice[2]), Pixels(Slice[3])};
  // The image's own border wins even when Type is simple; the sprite's border counts only for a
  // sliced image.
  if (!own.Empty()) return own;
  return Type == ImageType::kSliced && SpriteRef ? SpriteRef->Border : SpriteBorder{};
}

bool Image::Sliced() const {
  return !SliceBorder().Empty();
}

void Image::Draw(Canvas& canvas, const Widget::Geometry& at) const {
  const Sprite* sprite = SpriteRef.get();
  if (!sprite || !sprite->Texture || sprite->Texture->Empty()) {
    canvas.FillRect(at.World, Tint);
    return;
  }
  // A sprite without a rectangle is its whole texture.
  const PixelRect part = sprite->W > 0 && sprite->H > 0
                             ? PixelRect{sprite->X, sprite->Y, sprite->W, sprite->H}
                             : PixelRect{0, 0, sprite->Texture->Width, sprite->Texture->Height};
  if (Sliced())
    DrawSliced(canvas, at, part);
  else
    canvas.DrawPicture(sprite->Texture, part, at.World, Tint);
}

bool Image::CoversOpaquely(const Widget::Geometry&) const {
  const Sprite* sprite = SpriteRef.get();
  // Only the plain fill at full alpha counts as covering, since a picture may have see-through
  // pixels.
  return (!sprite || !sprite->Texture || sprite->Texture->Empty()) && Tint.A == 255;
}

namespace {
// Widths of the two rims along one axis, shrunk together when the rect is narrower than both.
std::pair<float, float> Rims(float start, float end, float length) {
  const float both = start + end;
  if (both <= length || both <= 0) return {start, end};
  // Rims of 30 and 30 in a length of 40 shrink by 40 / 60 to 20 each, so they meet without
  // overlapping.
  const float k = length / both;
  return {start * k, end * k};
}
}  // namespace

void Image::DrawSliced(Canvas& canvas, const Widget::Geometry& at, const PixelRect& part) const {
  const SpriteBorder b = SliceBorder();
  // The border can be no wider than the picture.
  const int left = std::clamp(b.Left, 0, part.W), right = std::clamp(b.Right, 0, part.W - left);
  // The first side takes what it needs and the second gets the rest: in a part 20 high, borders of
  // 15 and 10 become 15 and 5.
  const int top = std::clamp(b.Top, 0, part.H), bottom = std::clamp(b.Bottom, 0, part.H - top);
  const RectF& r = at.World;
  // Turns border widths from picture pixels into canvas units.
  const float sx = SliceScale * at.Content.Scale.X, sy = SliceScale * at.Content.Scale.Y;
  const auto [l, rr] = Rims(static_cast<float>(left) * sx, static_cast<float>(right) * sx, r.W);
  const auto [t, bb] = Rims(static_cast<float>(top) * sy, static_cast<float>(bottom) * sy, r.H);
  // Four cut lines bound three columns: X 10, width 100 and rims of 20 give 10, 30, 90 and 110.
  // The px and py arrays cut the picture the same way, so equal indexes belong together.
  const float xs[4] = {r.X, r.X + l, r.X + r.W - rr, r.X + r.W};
  const float ys[4] = {r.Y, r.Y + t, r.Y + r.H - bb, r.Y + r.H};
  const int px[4] = {part.X, part.X + left, part.X + part.W - right, part.X + part.W};
  const int py[4] = {part.Y, part.Y + top, part.Y + part.H - bottom, part.Y + part.H};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      // Leaves the middle open, so only the frame is drawn.
      if (row == 1 && col == 1 && !FillCenter) continue;
      const PixelRect piece{px[col], py[row], px[col + 1] - px[col], py[row + 1] - py[row]};
      const RectF dest{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
      // A side without a border, or rims that fill the whole rect, leave pieces with no area.
      if (piece.Empty() || dest.W <= 0 || dest.H <= 0) continue;
      canvas.DrawPicture(SpriteRef->Texture, piece, dest, Tint);
    }
}

}  // namespace Engine::UI
