#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

#include "client/battle/guide/GuideType.h"

namespace Brisko {

// What a highlight mask draws with: the shape of its hole and the named vector properties the
// highlight writes ("_Center" (x, y, depth, 0) in the UI root's own units, measured from its pivot,
// y down; "_SliderX" and "_SliderY" the hole's half width and height; "_Slider" a circle's radius).
class GuideMaterial {
 public:
  using Vector4 = std::array<float, 4>;

  GuideMaterial() = default;
  GuideMaterial(std::string name, GuideType shape) : Name(std::move(name)), Shape(shape) {}

  void SetVector(const std::string& property, Vector4 value) { _vectors[property] = value; }
  // The property's value, or nothing when it was never set.
  std::optional<Vector4> GetVector(const std::string& property) const;

  std::string Name;
  GuideType Shape = GuideType::Rect;

 private:
  std::map<std::string, Vector4> _vectors;
};

}  // namespace Brisko
