#pragma once

#include "engine/render/Drawable.h"
#include "engine/scene/Geometry.h"

namespace Engine::UI {

// Something that draws: its colour (a picture's colours are multiplied by it, a label is drawn in
// it) and whether pointer hit-tests stop on it.
class Graphic : public Drawable {
 public:
  Color Tint;
  bool RaycastTarget = true;

 protected:
  void ConfigureGraphic(const nlohmann::json& entry, LayoutReader& reader, bool raycastByDefault);
};

}  // namespace Engine::UI
