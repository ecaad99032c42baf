#pragma once

#include <string>

#include "engine/render/Drawable.h"

namespace Engine::UI {

// A dark rim around the other pictures and labels of its widget: each is drawn once more in eight
// directions, Width canvas units out (with the widget's scale) and with its colours multiplied by
// the outline's colour, before them. It keeps a label readable on any background, light or of the
// label's own colour. It must come before the components it outlines.
//   {"type": "Outline", "width": 3, "color": "#000000E6"}
class Outline final : public ClonableComponent<Outline, Drawable> {
 public:
  std::string TypeName() const override { return "Outline"; }
  void Configure(const nlohmann::json& entry, LayoutReader& reader) override;
  void Draw(Canvas& canvas, const Widget::Geometry& at) const override;

  float Width = 3;
  Color Colour{0, 0, 0, 230};
};

}  // namespace Engine::UI
