#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Geometry.h"

namespace Engine::UI {

// Something that draws: a colour tint and whether pointer hit-tests stop on it.
class Graphic : public Component {
 public:
  Color Tint;
  bool RaycastTarget = true;

 protected:
  void ConfigureGraphic(const nlohmann::json& entry, LayoutReader& reader, bool raycastByDefault);
};

}  // namespace Engine::UI
