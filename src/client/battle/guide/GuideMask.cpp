/*
 * Dims the mask's whole rectangle except for one rectangular or circular hole, using nothing but
 * filled rectangles. Configure takes the tint and the material from the layout entry; Draw then
 * asks the material for its named vectors on each call, so new values there move or resize the
 * hole. A circle is cut into thin rows, and each row that meets it goes through the same routine
 * as a rectangular hole.
 */
#include "client/battle/guide/GuideMask.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/scene/LayoutReader.h"

namespace Brisko {

namespace {
// Rows of the circle's outline: thin enough to read as round at the canvas's size.
constexpr float kCircleRow = 4;
const Engine::Color kDim{45, 25, 8, 160};
}  // namespace

// An absent or null field gives null without an error; a value of another kind is reported and
// also gives null. An unknown shape is reported but still yields a Rect material.
std::shared_ptr<GuideMaterial> GuideMask::ReadMaterial(const nlohmann::json& entry, const char* field,
                                                       Engine::LayoutReader& reader) {
  auto it = entry.find(field);
  if (it == entry.end() || it->is_null()) return nullptr;
  if (!it->is_object()) {
    reader.Error(std::string("\"") + field + "\" must be an object {\"name\", \"shape\"}");
    return nullptr;
  }
  const std::string shape = reader.String(*it, "shape", "rect");
  if (shape != "rect" && shape != "circle") reader.Error("a material's shape is rect or circle");
  return std::make_shared<GuideMaterial>(reader.String(*it, "name", field),
                                         shape == "circle" ? GuideType::Circle : GuideType::Rect);
}

void GuideMask::Configure(const nlohmann::json& entry, Engine::LayoutReader& reader) {
  ConfigureGraphic(entry, reader, true);
  // Comes after ConfigureGraphic so that the default replaces whatever tint that call left.
  if (!entry.contains("color")) Tint = kDim;
  material = ReadMaterial(entry, "material", reader);
}

void GuideMask::Draw(Engine::Canvas& canvas, const Engine::Widget::Geometry& at) const {
  const auto centre = material ? material->GetVector("_Center") : std::nullopt;
  if (!centre) {
    canvas.FillRect(at.World, Tint);
    return;
  }
  // The material's units are the mask's own, measured from its pivot.
  const Engine::Widget* self = Owner();
  const Engine::Vec2 pivot = self ? self->Rect.Pivot : Engine::Vec2{0.5f, 0.5f};
  const Engine::Vec2 scale = at.Content.Scale;
  // With World.X 100, W 200, pivot 0.5, centre -30 and scale 2, the hole's centre lands at 100 +
  // 100 - 60 = 140.
  const Engine::Vec2 c{at.World.X + at.World.W * pivot.X + (*centre)[0] * scale.X,
                       at.World.Y + at.World.H * pivot.Y + (*centre)[1] * scale.Y};
  if (material->Shape == GuideType::Circle) {
    const auto radius = material->GetVector("_Slider");
    DrawCircleHole(canvas, at.World, c, radius ? (*radius)[0] * scale.X : 0);
    return;
  }
  const auto halfW = material->GetVector("_SliderX");
  const auto halfH = material->GetVector("_SliderY");
  const float w = halfW ? (*halfW)[0] * scale.X : 0;
  const float h = halfH ? (*halfH)[0] * scale.Y : 0;
  DrawRectHole(canvas, at.World, {c.X - w, c.Y - h, 2 * w, 2 * h});
}

void GuideMask::DrawRectHole(Engine::Canvas& canvas, const Engine::RectF& all,
                             const Engine::RectF& hole) const {
  const float left = std::clamp(hole.X, all.X, all.X + all.W);
  // Using left as the lower bound keeps the width from going negative. For a mask over 0..100 and
  // a hole over 120..150, both edges become 100 and the left band covers everything.
  const float right = std::clamp(hole.X + hole.W, left, all.X + all.W);
  const float top = std::clamp(hole.Y, all.Y, all.Y + all.H);
  const float bottom = std::clamp(hole.Y + hole.H, top, all.Y + all.H);
  // Above, below, and the two sides of the hole's band.
  canvas.FillRect({all.X, all.Y, all.W, top - all.Y}, Tint);
  canvas.FillRect({all.X, bottom, all.W, all.Y + all.H - bottom}, Tint);
  // The side bands stop at top and bottom: overlapping fills of a translucent tint would show
  // darker.
  canvas.FillRect({all.X, top, left - all.X, bottom - top}, Tint);
  canvas.FillRect({right, top, all.X + all.W - right, bottom - top}, Tint);
}

void GuideMask::DrawCircleHole(Engine::Canvas& canvas, const Engine::RectF& all, Engine::Vec2 centre,
                               float radius) const {
  for (float y = all.Y; y < all.Y + all.H; y += kCircleRow) {
    // The last row is cut to what remains: a height of 10 gives rows of 4, 4 and 2.
    const float rowH = std::min(kCircleRow, all.Y + all.H - y);
    const float dy = std::fabs(y + rowH / 2 - centre.Y);
    if (dy >= radius) {
      canvas.FillRect({all.X, y, all.W, rowH}, Tint);
      continue;
    }
    // Half the chord at this row's middle: radius 10 and dy 6 give 8, so a gap 16 wide.
    const float half = std::sqrt(radius * radius - dy * dy);
    DrawRectHole(canvas, {all.X, y, all.W, rowH}, {centre.X - half, y, 2 * half, rowH});
  }
}

}  // namespace Brisko
