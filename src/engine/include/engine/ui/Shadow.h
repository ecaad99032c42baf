#pragma once

#include <string>

#include "engine/render/Drawable.h"

namespace Engine::UI {

// A drop shadow under the other pictures and labels of its widget: each is drawn once more, moved by
// Offset (canvas units, with the widget's scale) and with its colours multiplied by the shadow's
// colour, before them. Black (the usual) makes a silhouette of the picture's shape. It must come
// before the components it shadows.
//   {"type": "Shadow", "offset": [6, 8], "color": "#00000066"}
class Shadow final : public ClonableComponent<Shadow, Drawable> {
 public:
  std::string TypeName() const override { return "Shadow"; }
  void Configure(const nlohmann::json& entry, LayoutReader& reader) override;
  void Draw(Canvas& canvas, const Widget::Geometry& at) const override;

  Vec2 Offset{6, 6};
  Color Colour{0, 0, 0, 102};
};

}  // namespace Engine::UI
